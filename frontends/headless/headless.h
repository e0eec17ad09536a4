#pragma once
// The headless frontend: no screen, no sleeping. Virtual time runs as fast as the CPU
// allows and a script feeds the keys and takes the readings.

#include <filesystem>
#include <optional>

#include "frontends/script/script.h"
#include "pc/machine.h"

namespace headless {

class Driver : public pc::Driver {
 public:
  explicit Driver(script::Runner& runner) : runner_(runner) {}
  void on_time(pc::Machine& m) override;
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override;
  void on_screen_change(pc::Machine& m) override { runner_.screen_changed(m); }
  // With a WAV file to write, the speaker keeps every tone.
  void keep_all_tones(bool keep) { keep_tones_ = keep; }

 private:
  void trim(pc::Machine& m);
  script::Runner& runner_;
  bool keep_tones_ = false;
};

inline constexpr int wav_sample_rate = 44'100;
inline constexpr double wav_amplitude = 0.25;

// Renders the speaker's timeline from 0 to `end` as a 16-bit mono WAV file.
bool write_wav(const std::filesystem::path& path, const pc::Speaker& speaker, pc::Ticks end);

}  // namespace headless
