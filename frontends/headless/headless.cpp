#include "frontends/headless/headless.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>

#include "frontends/sound/samples.h"

namespace headless {

void Driver::trim(pc::Machine& m) {
  if (!keep_tones_) m.speaker().discard_before(runner_.tones_read());
}

void Driver::on_time(pc::Machine& m) {
  runner_.step(m);
  trim(m);
}

pc::Ticks Driver::on_idle(pc::Machine& m, pc::Ticks until) {
  const bool acted = runner_.step(m);
  trim(m);
  if (acted) return m.now();
  if (const auto at = runner_.wake_within_wait(m, until)) return *at;
  return std::clamp(runner_.deadline(m), m.now(), until);
}

namespace {

void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool write_wav(const std::filesystem::path& path, const pc::Speaker& speaker, pc::Ticks end) {
  // The same band-limited square wave the window plays.
  sound::SpeakerSamples samples(wav_sample_rate, wav_amplitude, 0);
  const std::span<const std::int16_t> pcm = samples.render(speaker, end);
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const auto data_bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  put32(out, 36 + data_bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, wav_sample_rate);
  put32(out, wav_sample_rate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, data_bytes);
  out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(data_bytes));
  return static_cast<bool>(out);
}

}  // namespace headless
