#pragma once
// The script language: feeds keys to the PC and takes readings of its screen and sound.

#include <cstdint>
#include <iosfwd>
#include <memory>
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
  ScriptError(int line, const std::string& reason)
      : std::runtime_error("script line " + std::to_string(line) + ": " + reason),
        line_(line),
        reason_(reason) {}
  int line() const { return line_; }
  // What is wrong, without the line number.
  const std::string& reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

struct Command {
  enum class Kind {
    start,
    type,
    hold,
    release,
    wait,
    at,
    wake,
    skip,
    until,
    screen,
    cell,
    pixel,
    png,
    tones,
    program,
    time,
    ended
  };
  Kind kind = Kind::wait;
  int line = 0;
  std::vector<keys::PcKey> keys;  // type, key, hold, release
  pc::Ticks time = 0;             // wait, at, skip; until's limit
  std::string text;               // until's text (UTF-8), png's file, start's program
  int a = 0, b = 0;               // cell row/column, pixel x/y
};

// How a recorded session began: `start [PROGRAM] [at HH:MM:SS[.FFFFFF]] [mono|colour]`,
// allowed only as a script's first command. Unset parts keep the command line's choice.
struct StartLine {
  std::string program;
  std::optional<double> seconds_of_day;
  std::optional<bool> mono;
};

// Parses a whole script; throws ScriptError naming the line.
std::vector<Command> parse(std::string_view text);
// One line of the control channel (no `start`); nothing for a blank line or a comment.
std::optional<Command> parse_line(std::string_view line);
// The start line a script begins with, if any.
std::optional<StartLine> start_line(const std::vector<Command>& commands);
// The start line's text for a recording; the time is put in the middle of its BIOS tick so
// that reading it back gives the same tick count.
std::string format_start_line(const StartLine& start);
// "250ms", "2s", "1.5s"
pc::Ticks parse_time(std::string_view text, int line);

inline constexpr pc::Ticks key_hold_time = pc::ticks_from_ms(20);
inline constexpr pc::Ticks key_take_timeout = pc::ticks_from_s(10);
inline constexpr pc::Ticks default_until_limit = pc::ticks_from_s(120);
inline constexpr int until_failed_status = 3;
// The longest time and the most repeated keys one command may ask for.
inline constexpr int max_script_seconds = 1'000'000;
inline constexpr int max_key_count = 100'000;

// Where the runner's commands come from and where their outcome goes: a script file read
// whole, or the control channel's lines as they arrive.
class Channel {
 public:
  virtual ~Channel() = default;
  enum class Next { command, later, end };
  // The next command into `out`; `later` when none has arrived yet.
  virtual Next next(Command& out) = 0;
  // After `later`: how much emulated time may pass before the runner looks again.
  virtual pc::Ticks look_again_after() const { return 0; }
  // Whether the next command is there already and presses or releases a key (then it is
  // put into `out` but not taken).
  virtual bool peek_key(Command&) { return false; }
  // Whether commands are still answered once the program has ended to DOS.
  virtual bool answers_after_end() const { return false; }
  // A reading's lines; or a command without a reading has finished.
  virtual void reading(const Command& c, const std::vector<std::string>& lines) = 0;
  virtual void done(const Command& c) = 0;
  // `until` found nothing within its limit; `screen` is the shown screen.
  virtual void until_failed(const Command& c, const std::vector<std::string>& screen) = 0;
  // A command could not be carried out (a PNG not written).
  virtual void failed(const Command& c, const std::string& why) = 0;
};

// A whole script: readings printed as plain lines, a failed `until` ends the run (status 3).
class ScriptChannel : public Channel {
 public:
  ScriptChannel(std::vector<Command> commands, std::ostream& out)
      : commands_(std::move(commands)), out_(out) {}
  Next next(Command& out) override;
  bool peek_key(Command& out) override;
  void reading(const Command& c, const std::vector<std::string>& lines) override;
  void done(const Command&) override {}
  void until_failed(const Command& c, const std::vector<std::string>& screen) override;
  void failed(const Command& c, const std::string& why) override;

 private:
  std::vector<Command> commands_;
  std::size_t next_ = 0;
  std::ostream& out_;
};

class Runner {
 public:
  Runner(std::vector<Command> commands, std::ostream& out);
  explicit Runner(std::unique_ptr<Channel> channel);

  // Runs what is due now. Returns true when it pressed or released a key (the program
  // should look at once). Throws frontends::Halt at the end of the commands, or when the channel
  // ends the run (a script's failed `until`).
  bool step(pc::Machine& m);
  // The display changed (the frontend passes on Driver::on_screen_change): a waiting
  // `until` looks at once, so a text that stands only for a moment counts.
  void screen_changed(pc::Machine& m);
  // When the script must look again at the latest.
  pc::Ticks deadline(const pc::Machine& m) const;
  std::uint64_t tones_read() const { return tones_cursor_; }
  // The program waits until `until`. When the next command is a `wake` within that wait,
  // carries out the key presses and releases after it now and returns the `wake` time:
  // the wait ends then and the keys enter the PC as it ends, as a real-time frontend's do.
  std::optional<pc::Ticks> wake_within_wait(pc::Machine& m, pc::Ticks until);
  // The ring has ended to DOS and nothing will run any more: the channel answers what is
  // left (the control channel until its input ends).
  void after_end(pc::Machine& m);

 private:
  bool run_keys(pc::Machine& m, const Command& c);
  // Carries out a command that takes no time; false for one that does.
  bool run_at_once(pc::Machine& m, const Command& c);
  std::vector<std::string> tone_lines(const pc::Machine& m);
  void finish(pc::Machine& m);
  bool until_text_stands(const pc::Machine& m, const std::string& text);

  std::unique_ptr<Channel> channel_;
  std::optional<Command> current_;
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
