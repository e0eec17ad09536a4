#include "frontends/script/record.h"

#include <cstdio>
#include <stdexcept>

namespace script {

namespace {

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

void Recorder::moment(pc::Ticks at) {
  if (any_ && at == last_) return;
  any_ = true;
  last_ = at;
  line("at " + exact_time(at));
}

void Recorder::key(pc::Ticks at, std::uint8_t scan_code, std::uint8_t ascii, bool down) {
  moment(at);
  line(down ? "hold " + hex(scan_code) + " " + hex(ascii) : "release " + hex(scan_code));
}

void Recorder::woke(pc::Ticks at) {
  moment(at);
}

void Recorder::skipped(pc::Ticks at, pc::Ticks duration) {
  moment(at);
  line("skip " + exact_time(duration));
}

bool Recorder::finish(pc::Ticks end) {
  moment(end);
  out_.close();
  return !out_.fail();
}

}  // namespace script
