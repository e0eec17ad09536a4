#include "frontends/window/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KeyMap, PositionsBecomeScanCodes) {
  struct Case {
    SDL_Scancode sdl;
    std::uint8_t pc;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_Y, 21},
      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_BACKSPACE, 14},
      {SDL_SCANCODE_TAB, 15},
      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_UP, 72},
      {SDL_SCANCODE_DOWN, 80},
      {SDL_SCANCODE_LEFT, 75},
      {SDL_SCANCODE_RIGHT, 77},
      {SDL_SCANCODE_HOME, 71},
      {SDL_SCANCODE_END, 79},
      {SDL_SCANCODE_PAGEUP, 73},
      {SDL_SCANCODE_PAGEDOWN, 81},
      {SDL_SCANCODE_INSERT, 82},
      {SDL_SCANCODE_DELETE, 83},
      {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_SCROLLLOCK, 70},
      {SDL_SCANCODE_KP_8, 72},
      {SDL_SCANCODE_KP_ENTER, 28},
      {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_RSHIFT, 54},
      // The German letters' places: ö ä ü ß.
      {SDL_SCANCODE_SEMICOLON, 39},
      {SDL_SCANCODE_APOSTROPHE, 40},
      {SDL_SCANCODE_LEFTBRACKET, 26},
      {SDL_SCANCODE_MINUS, 12},
      {SDL_SCANCODE_PAUSE, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(window::pc_scan(c.sdl), c.pc) << SDL_GetScancodeName(c.sdl);
}

TEST(KeyMap, CharactersOfKeysWithoutText) {
  struct Case {
    SDL_Scancode sdl;
    std::uint16_t mod;
    std::optional<std::uint8_t> ch;
  };
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, 0, 13},
      {SDL_SCANCODE_ESCAPE, 0, 27},
      {SDL_SCANCODE_BACKSPACE, 0, 8},
      {SDL_SCANCODE_TAB, 0, 9},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0},
      {SDL_SCANCODE_C, KMOD_LCTRL, 3},
      {SDL_SCANCODE_A, KMOD_RCTRL, 1},
      {SDL_SCANCODE_X, KMOD_LALT, 0},
      {SDL_SCANCODE_UP, 0, 0},
      {SDL_SCANCODE_F5, KMOD_LSHIFT, 0},
      {SDL_SCANCODE_SCROLLLOCK, 0, 0},
      {SDL_SCANCODE_A, 0, std::nullopt},
      {SDL_SCANCODE_A, KMOD_LSHIFT, std::nullopt},
      {SDL_SCANCODE_Q, KMOD_RALT, std::nullopt},               // Alt Gr types text (@ on German)
      {SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, std::nullopt},  // so does Ctrl+Alt Gr
      {SDL_SCANCODE_KP_8, 0, 0},                               // Num Lock off: cursor up
      {SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},             // Num Lock on: the digit
  };
  for (const Case& c : cases)
    EXPECT_EQ(window::key_char(c.sdl, c.mod), c.ch) << SDL_GetScancodeName(c.sdl);
}

TEST(KeyMap, TextBecomesCodePage437) {
  EXPECT_EQ(window::cp437_from_utf8("äöüßÄÖÜ"),
            (std::vector<std::uint8_t>{132, 148, 129, 225, 142, 153, 154}));
  EXPECT_EQ(window::cp437_from_utf8("a€b"),
            (std::vector<std::uint8_t>{'a', 'b'}));  // no euro on the PC
}

struct Event {
  bool press;
  std::uint8_t scan, ascii;
  bool operator==(const Event&) const = default;
};

class Recorder : public window::KeySink {
 public:
  void press(std::uint8_t scan, std::uint8_t ascii) override {
    events.push_back({true, scan, ascii});
  }
  void release(std::uint8_t scan) override { events.push_back({false, scan, 0}); }
  std::vector<Event> events;
};

SDL_KeyboardEvent key(SDL_Scancode code, std::uint16_t mod = 0, bool repeat = false) {
  SDL_KeyboardEvent e{};
  e.keysym.scancode = code;
  e.keysym.mod = mod;
  e.repeat = repeat ? 1 : 0;
  return e;
}

class Translator : public ::testing::Test {
 protected:
  Recorder sink;
  window::KeyTranslator keys{sink};
};

TEST_F(Translator, KeyAndItsTextAreOnePress) {
  keys.key_down(key(SDL_SCANCODE_A));
  keys.text("a", 0);
  keys.key_down(key(SDL_SCANCODE_A, 0, true));  // host repeat: typematic
  keys.text("a", 0);
  keys.key_up(key(SDL_SCANCODE_A));
  EXPECT_EQ(sink.events, (std::vector<Event>{{true, 30, 'a'}, {true, 30, 'a'}, {false, 30, 0}}));
}

TEST_F(Translator, GermanLetterOnItsKey) {
  keys.key_down(key(SDL_SCANCODE_APOSTROPHE));
  keys.text("ä", 0);
  keys.key_down(key(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
  keys.key_down(key(SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT));
  keys.text("Ö", KMOD_LSHIFT);
  EXPECT_EQ(sink.events, (std::vector<Event>{{true, 40, 132}, {true, 42, 0}, {true, 39, 153}}));
}

TEST_F(Translator, CtrlCIsCharacterThree) {
  keys.key_down(key(SDL_SCANCODE_LCTRL, KMOD_LCTRL));
  keys.key_down(key(SDL_SCANCODE_C, KMOD_LCTRL));
  keys.text("c", KMOD_LCTRL);  // some systems send it anyway: not a second key
  keys.key_up(key(SDL_SCANCODE_C, KMOD_LCTRL));
  EXPECT_EQ(sink.events, (std::vector<Event>{{true, 29, 0}, {true, 46, 3}, {false, 46, 0}}));
}

TEST_F(Translator, DeadKeyThenComposedLetter) {
  keys.key_down(key(SDL_SCANCODE_EQUALS));  // a dead accent: no text
  keys.end_of_events();
  keys.key_up(key(SDL_SCANCODE_EQUALS));
  keys.key_down(key(SDL_SCANCODE_E));
  keys.text("é", 0);
  EXPECT_EQ(sink.events, (std::vector<Event>{{true, 18, 130}}));
}

TEST_F(Translator, TextWithoutKeyIsTypedOnThePcsKey) {
  keys.text("ß", 0);  // from an input method or compose sequence
  EXPECT_EQ(sink.events, (std::vector<Event>{{true, 12, 225}, {false, 12, 0}}));
}

TEST_F(Translator, AltWithKeypadDigitsTypesTheCode) {
  keys.key_down(key(SDL_SCANCODE_LALT, KMOD_LALT));
  for (SDL_Scancode d : {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_8}) {
    keys.key_down(key(d, KMOD_LALT | KMOD_NUM));
    keys.text("x", KMOD_LALT);
    keys.key_up(key(d, KMOD_LALT | KMOD_NUM));
  }
  keys.key_up(key(SDL_SCANCODE_LALT));
  EXPECT_EQ(sink.events,
            (std::vector<Event>{{true, 56, 0}, {false, 56, 0}, {true, 0, 148}, {false, 0, 0}}));
}

TEST_F(Translator, FocusLostLetsGoOfHeldKeys) {
  keys.key_down(key(SDL_SCANCODE_LEFT));
  keys.key_down(key(SDL_SCANCODE_SPACE));
  keys.text(" ", 0);
  keys.release_all();
  keys.key_up(key(SDL_SCANCODE_LEFT));  // comes later: already let go
  EXPECT_EQ(sink.events,
            (std::vector<Event>{{true, 75, 0}, {true, 57, ' '}, {false, 57, 0}, {false, 75, 0}}));
}

TEST_F(Translator, ARemappedKeyIsThePcKeyAndTypesNothingElse) {
  keys.set_remaps({{SDL_SCANCODE_W, {72, 0}}, {SDL_SCANCODE_Y, {44, 'z'}}});
  keys.key_down(key(SDL_SCANCODE_W));
  keys.text("w", 0);  // the host's text of the key is not typed as well
  keys.key_down(key(SDL_SCANCODE_W, 0, true));
  keys.text("w", 0);
  keys.key_up(key(SDL_SCANCODE_W));
  keys.key_down(key(SDL_SCANCODE_Y));
  keys.text("y", 0);
  keys.key_down(key(SDL_SCANCODE_A));  // keys not remapped are as before
  keys.text("a", 0);
  keys.release_all();  // a remapped key held when the focus goes is let go too
  EXPECT_EQ(sink.events, (std::vector<Event>{{true, 72, 0},
                                             {true, 72, 0},
                                             {false, 72, 0},
                                             {true, 44, 'z'},
                                             {true, 30, 'a'},
                                             {false, 44, 0},
                                             {false, 30, 0}}));
}

TEST(GamePad, PadStickAndButtonsAreTheCursorKeysSpaceEnterAndEsc) {
  Recorder sink;
  window::PadKeys pad(sink);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);  // the stick on the same key: no second press
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -12000);  // still leaning: held
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -4000);   // back near the middle: let go
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 20000);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);  // straight across: down up, up down
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  pad.button(SDL_CONTROLLER_BUTTON_X, true);
  pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);  // no key of ours
  pad.release_all();
  EXPECT_EQ(sink.events, (std::vector<Event>{{true, 75, 0},
                                             {false, 75, 0},
                                             {true, 80, 0},
                                             {false, 80, 0},
                                             {true, 72, 0},
                                             {true, 28, 13},
                                             {false, 28, 0},
                                             {true, 1, 27},
                                             {true, 57, ' '},
                                             {false, 72, 0},
                                             {false, 1, 0},
                                             {false, 57, 0}}));
}

}  // namespace
