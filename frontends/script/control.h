#pragma once
// The control channel: commands of the script language arrive one a line as a driving
// program sends them, and each is answered by exactly one JSON object on one line.

#include <iosfwd>
#include <string>
#include <string_view>

#include "frontends/script/script.h"

namespace script {

// How often a real-time frontend looks for new commands while none is running: once a
// timer tick, when the program's waits end anyway, so that looking ends no wait early (and
// a recording holds only the player's input).
inline constexpr pc::Ticks control_look_interval = pc::pit_default_divisor;
// A line longer than this is answered as a bad line and dropped.
inline constexpr std::size_t max_control_line = 64 * 1024;

class ControlChannel : public Channel {
 public:
  // Reads from `fd`. With `wait_for_input` (headless) the PC stands still until the next
  // line arrives; without it (a real-time frontend) the PC runs on and the runner looks
  // again shortly.
  ControlChannel(int fd, std::ostream& out, bool wait_for_input);

  Next next(Command& out) override;
  pc::Ticks look_again_after() const override { return control_look_interval; }
  bool answers_after_end() const override { return true; }
  void reading(const Command& c, const std::vector<std::string>& lines) override;
  void done(const Command& c) override;
  void until_failed(const Command& c, const std::vector<std::string>& screen) override;
  void failed(const Command& c, const std::string& why) override;

 private:
  // A whole line when one is there (the last one may lack its line end).
  std::optional<std::string> read_line();
  void reply(const std::string& json);
  void error(const std::string& why);

  int fd_;
  std::ostream& out_;
  bool wait_;
  std::string buffer_;
  bool eof_ = false;
  bool dropping_ = false;  // the rest of a line that was too long
};

// `text` as a JSON string: quotes, backslashes and control characters escaped, bytes
// that are not UTF-8 replaced by U+FFFD.
std::string json_string(std::string_view text);

}  // namespace script
