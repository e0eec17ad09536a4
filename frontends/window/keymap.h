#pragma once
// Host keys as the PC sees them: SDL key positions become scan codes, typed text becomes
// code page 437, and the key events are paired with their text.

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frontends/script/keys.h"

namespace window {

// The PC's scan code for an SDL key position, 0 for keys the PC does not have.
std::uint8_t pc_scan(SDL_Scancode code);

// What a key puts into the keyboard buffer when it types no text: Enter 13, Esc 27,
// Backspace 8, Tab 9, Ctrl+letter 1-26 (Ctrl-C 3), 0 for cursor, function and editing keys
// and for Alt+key. nullopt: the key types text, which SDL reports separately.
std::optional<std::uint8_t> key_char(SDL_Scancode code, std::uint16_t modifiers);

// UTF-8 text as code page 437 codes; characters the PC does not have are dropped.
std::vector<std::uint8_t> cp437_from_utf8(std::string_view text);

// Where the translated key events go (the PC's keyboard).
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void press(std::uint8_t scan, std::uint8_t ascii) = 0;
  virtual void release(std::uint8_t scan) = 0;
};

// Pairs SDL's key and text events into the PC's press and release events. A key that types
// text is pressed when its text arrives (so the character follows the host's layout and
// input method); text without a key (an input method, a compose sequence) is typed as the
// key the PC would use for it. Alt with keypad digits types the code, as on the PC.
class KeyTranslator {
 public:
  struct Remap {
    SDL_Scancode host;
    keys::PcKey pc;
  };
  explicit KeyTranslator(KeySink& sink) : sink_(sink) {}
  // Host keys that act as other PC keys (the settings' [keys]); their own text is dropped.
  void set_remaps(std::vector<Remap> remaps) { remaps_ = std::move(remaps); }
  void key_down(const SDL_KeyboardEvent& e);
  void key_up(const SDL_KeyboardEvent& e);
  void text(std::string_view utf8, std::uint16_t modifiers);
  // The events of one round are done: a key still waiting for its text typed none (a dead
  // key) and is dropped.
  void end_of_events();
  // Focus lost: lets go of every key held, so none sticks.
  void release_all();

 private:
  KeySink& sink_;
  std::vector<Remap> remaps_;
  std::bitset<SDL_NUM_SCANCODES> remapped_down_;
  bool drop_text_ = false;                    // the text of a remapped key follows its key event
  std::optional<std::uint8_t> waiting_scan_;  // a key down whose text has not come yet
  std::bitset<128> down_;
  std::optional<int> alt_code_;  // Alt + keypad digits typed so far
};

// A game controller as the PC's keys: d-pad and left stick the cursor keys, A and Start
// Enter, B and Back Esc, X and Y Space. A key held by two controls is let go with the last.
class PadKeys {
 public:
  explicit PadKeys(KeySink& sink) : sink_(sink) {}
  void button(SDL_GameControllerButton button, bool down);
  void axis(SDL_GameControllerAxis axis, int value);
  // A controller went away or the focus was lost: every key it holds is let go.
  void release_all();

 private:
  // Which controls hold a PC key down: one bit per control.
  void hold(std::uint8_t scan, std::uint8_t ascii, unsigned control, bool down);
  KeySink& sink_;
  struct Held {
    std::uint8_t scan;
    unsigned controls;
  };
  std::vector<Held> held_;
  int stick_x_ = 0, stick_y_ = 0;  // -1, 0, 1
};

}  // namespace window
