#pragma once
// A PC with the runtime on it, a temporary current directory, keys fed while the program
// waits, and ways to read the text screen back.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>
#include <string>

#include "host/posix_files.h"
#include "pc/machine.h"
#include "runtime/runtime.h"

namespace runtime_test {

// Feeds one key whenever the program waits and the keyboard buffer is empty.
class KeyFeeder : public pc::Driver {
 public:
  void type(std::string_view text) {
    for (char ch : text) keys_.push_back(pc::Key{static_cast<std::uint8_t>(ch), scan_for(ch)});
  }
  void key(std::uint8_t scan, std::uint8_t ascii = 0) { keys_.push_back(pc::Key{ascii, scan}); }
  bool done() const { return keys_.empty(); }

  void on_time(pc::Machine&) override {}
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    if (!keys_.empty() && m.keyboard_buffer().empty()) {
      const pc::Key k = keys_.front();
      keys_.pop_front();
      m.press_key(k.scan, k.ascii);
      m.release_key(k.scan);
      return m.now();
    }
    return until;
  }

 private:
  static std::uint8_t scan_for(char ch) {
    switch (ch) {
      case '\r':
        return pc::scan::enter;
      case '\b':
        return pc::scan::backspace;
      case '\x1b':
        return pc::scan::esc;
      default:
        return 0x10;  // any letter key: the character is what counts
    }
  }
  std::deque<pc::Key> keys_;
};

inline std::filesystem::path fresh_directory() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("runtime-test-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

struct Pc {
  explicit Pc(pc::Adapter adapter = pc::Adapter::colour) : dir(fresh_directory()) {
    pc::MachineConfig config;
    config.adapter = adapter;
    config.directory = dir;
    config.files = host::posix_files();
    machine.emplace(config);
    machine->set_driver(&keys);
  }
  ~Pc() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  std::filesystem::path dir;
  KeyFeeder keys;
  std::optional<pc::Machine> machine;
};

class Text : public ::testing::Test {
 protected:
  explicit Text(pc::Adapter adapter = pc::Adapter::colour) : pc_(adapter), rt(*pc_.machine) {}

  pc::Machine& machine() { return *pc_.machine; }
  KeyFeeder& keys() { return pc_.keys; }
  const std::filesystem::path& dir() const { return pc_.dir; }

  // Row `row` (1-based) of the shown text page, trailing blanks removed.
  std::string row_text(int row) {
    pc::Video& v = machine().video();
    std::string out;
    for (int c = 0; c < v.columns(); ++c) {
      out += static_cast<char>(machine().video_bios().cell(v.shown_page(), row - 1, c).ch);
    }
    return out.substr(0, out.find_last_not_of(' ') + 1);
  }
  int attr(int row, int column) {
    return machine().video_bios().cell(machine().video().shown_page(), row - 1, column - 1).attr;
  }
  // The cursor of the shown page, 1-based.
  std::pair<int, int> cursor() {
    const pc::Cursor c = machine().video().cursor(machine().video().shown_page());
    return {c.row + 1, c.column + 1};
  }

  Pc pc_;
  runtime::Runtime rt;
};

}  // namespace runtime_test
