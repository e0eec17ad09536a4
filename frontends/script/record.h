#pragma once
// Records a session as a script that replays it exactly: the start line, then every key
// press and release, every early end of a wait and every jump of the clock, each after an
// `at` line (while the program works) or a `wake` line (as its wait ends) with its moment.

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

  void key(pc::Ticks at, std::uint8_t scan_code, std::uint8_t ascii, bool down,
           bool as_wait_ends) override;
  void woke(pc::Ticks at) override;
  void skipped(pc::Ticks at, pc::Ticks duration) override;
  // The session ended at `end` (the replay runs until then). False when the file could
  // not be written whole.
  bool finish(pc::Ticks end);

 private:
  // An `at` line (the program works) or a `wake` line (its wait ends), once for each.
  void moment(const char* word, pc::Ticks at);
  void line(const std::string& text);

  std::ofstream out_;
  const char* last_word_ = nullptr;
  pc::Ticks last_ = 0;
};

// A time of the script language that reads back as exactly `ticks`.
std::string exact_time(pc::Ticks ticks);

}  // namespace script
