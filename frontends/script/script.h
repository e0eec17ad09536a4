#pragma once
// The script language: feeds keys to the PC and takes readings of its screen and sound.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/render/renderer.h"
#include "frontends/script/keys.h"
#include "pc/machine.h"

namespace script {

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& what)
      : std::runtime_error("script line " + std::to_string(line) + ": " + what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct Command {
  enum class Kind { type, hold, release, wait, until, screen, cell, pixel, png, tones, program };
  Kind kind = Kind::wait;
  int line = 0;
  std::vector<keys::PcKey> keys;  // type, key, hold, release
  pc::Ticks time = 0;             // wait; until's limit
  std::string text;               // until's text (UTF-8), png's file
  int a = 0, b = 0;               // cell row/column, pixel x/y
};

// Parses a whole script; throws ScriptError naming the line.
std::vector<Command> parse(std::string_view text);
// "250ms", "2s", "1.5s"
pc::Ticks parse_time(std::string_view text, int line);

inline constexpr pc::Ticks key_hold_time = pc::ticks_from_ms(20);
inline constexpr pc::Ticks key_take_timeout = pc::ticks_from_s(10);
inline constexpr pc::Ticks default_until_limit = pc::ticks_from_s(120);
inline constexpr int until_failed_status = 3;
// The longest time and the most repeated keys one command may ask for.
inline constexpr int max_script_seconds = 1'000'000;
inline constexpr int max_key_count = 100'000;

class Runner {
 public:
  Runner(std::vector<Command> commands, std::ostream& out);

  // Runs what is due now. Returns true when it pressed or released a key (the program
  // should look at once). Throws pc::Halt at the end of the script or when `until` fails.
  bool step(pc::Machine& m);
  // The display changed (the frontend passes on Driver::on_screen_change): a waiting
  // `until` looks at once, so a text that stands only for a moment counts.
  void screen_changed(pc::Machine& m);
  // When the script must look again at the latest.
  pc::Ticks deadline(const pc::Machine& m) const;
  std::uint64_t tones_read() const { return tones_cursor_; }

 private:
  bool run_keys(pc::Machine& m, const Command& c);
  void start_command(pc::Machine& m);
  void print_screen(const pc::Machine& m);
  void print_tones(const pc::Machine& m);
  bool until_text_stands(const pc::Machine& m, const std::string& text);

  std::vector<Command> commands_;
  std::ostream& out_;
  std::size_t next_ = 0;
  bool started_ = false;
  pc::Ticks started_at_ = 0;
  // Key delivery within a type/key command.
  std::size_t key_index_ = 0;
  bool key_down_ = false;
  bool key_released_ = false;
  pc::Ticks key_pressed_at_ = 0;
  // The running `until`: the screen's lines as last read, and when they were read.
  std::vector<std::string> until_lines_;
  pc::DisplayMark until_mark_;
  bool until_seen_ = false;
  std::optional<render::ScreenText> screen_text_;
  std::uint64_t tones_cursor_ = 0;
  render::Renderer renderer_;
};

}  // namespace script
