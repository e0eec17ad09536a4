#include "frontends/headless/headless.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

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
  const auto samples =
      static_cast<std::size_t>(static_cast<double>(end) * wav_sample_rate / pc::pit_input_hz);
  std::vector<std::int16_t> pcm(samples, 0);
  for (std::uint64_t i = speaker.first_index(); i < speaker.end_index(); ++i) {
    const pc::Tone& t = speaker.at(i);
    if (t.hz <= 0 || t.hz >= pc::silent_from_hz) continue;
    const pc::Ticks stop = std::min(t.end, end);
    const auto s0 =
        static_cast<std::size_t>(static_cast<double>(t.start) * wav_sample_rate / pc::pit_input_hz);
    const auto s1 = std::min(samples, static_cast<std::size_t>(static_cast<double>(stop) *
                                                               wav_sample_rate / pc::pit_input_hz));
    for (std::size_t s = s0; s < s1; ++s) {
      const double phase = std::fmod(static_cast<double>(s - s0) * t.hz / wav_sample_rate, 1.0);
      pcm[s] = static_cast<std::int16_t>((phase < 0.5 ? 1 : -1) * wav_amplitude * 32767);
    }
  }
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
