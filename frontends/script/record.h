#pragma once
// Records a session as a script that replays it exactly: the start line, then every key
// press and release, every early end of a wait and every jump of the clock, each after an
// `at` line with its emulated moment.

#include <filesystem>
#include <fstream>
#include <string>

#include "frontends/script/script.h"
#include "pc/machine.h"

namespace script {

class Recorder : public pc::InputWatcher {
 public:
  // Throws std::runtime_error when the file cannot be written.
  Recorder(const std::filesystem::path& file, const StartLine& start);

  void key(pc::Ticks at, std::uint8_t scan_code, std::uint8_t ascii, bool down) override;
  void woke(pc::Ticks at) override;
  void skipped(pc::Ticks at, pc::Ticks duration) override;
  // The session ended at `end` (the replay runs until then). False when the file could
  // not be written whole.
  bool finish(pc::Ticks end);

 private:
  void moment(pc::Ticks at);
  void line(const std::string& text);

  std::ofstream out_;
  pc::Ticks last_ = 0;
  bool any_ = false;
};

// A time of the script language that reads back as exactly `ticks`.
std::string exact_time(pc::Ticks ticks);

}  // namespace script
