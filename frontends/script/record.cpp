#include "frontends/script/record.h"

#include <cstdio>
#include <stdexcept>

namespace script {

namespace {

constexpr const char* at_word = "at";
constexpr const char* wake_word = "wake";

std::string hex(std::uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", v);
  return buf;
}

}  // namespace

std::string exact_time(pc::Ticks ticks) {
  const double s = static_cast<double>(ticks) / pc::pit_input_hz;
  std::string text;
  // Seven places almost always suffice (a tick is 0.84 microseconds); more where not.
  for (int places = 7; places <= 12; ++places) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*fs", places, s);
    text = buf;
    try {
      if (parse_time(text, 0) == ticks) break;
    } catch (const ScriptError&) {
      break;  // beyond what a script may say: the text as it is
    }
  }
  return text;
}

Recorder::Recorder(const std::filesystem::path& file, const StartLine& start)
    : out_(file, std::ios::binary | std::ios::trunc) {
  if (!out_) throw std::runtime_error("cannot write the recording " + file.string());
  line("# A session of farnglocke; replay it with --frontend headless --script FILE");
  line(format_start_line(start));
}

void Recorder::line(const std::string& text) {
  out_ << text << '\n';
  // Kept on disk as it grows: a session that ends abruptly is still there up to then.
  out_.flush();
}

void Recorder::moment(const char* word, pc::Ticks at) {
  if (last_word_ == word && at == last_) return;
  last_word_ = word;
  last_ = at;
  line(std::string(word) + " " + exact_time(at));
}

void Recorder::key(pc::Ticks at, std::uint8_t scan_code, std::uint8_t ascii, bool down,
                   bool as_wait_ends) {
  moment(as_wait_ends ? wake_word : at_word, at);
  line(down ? "hold " + hex(scan_code) + " " + hex(ascii) : "release " + hex(scan_code));
}

void Recorder::woke(pc::Ticks at) {
  moment(wake_word, at);
}

void Recorder::skipped(pc::Ticks at, pc::Ticks duration) {
  moment(at_word, at);
  line("skip " + exact_time(duration));
}

bool Recorder::finish(pc::Ticks end) {
  moment(at_word, end);
  out_.close();
  return !out_.fail();
}

}  // namespace script
