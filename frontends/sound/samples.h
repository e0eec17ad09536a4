#pragma once
// The speaker's timeline as samples, a little behind the virtual clock: everything up to the
// settled time is final and is rendered once, as a band-limited square wave.

#include <cstdint>
#include <span>
#include <vector>

#include "frontends/sound/square.h"
#include "pc/speaker.h"

namespace sound {

class SpeakerSamples {
 public:
  SpeakerSamples(int sample_rate, double amplitude, pc::Ticks now);

  int sample_rate() const { return wave_.sample_rate(); }
  // The samples from where the last call stopped up to `settled`.
  std::span<const std::int16_t> render(const pc::Speaker& speaker, pc::Ticks settled);
  // The last render held something other than silence.
  bool sounding() const { return sounding_; }
  // An audible tone is still to come (from the oldest tone not yet played).
  bool audible_ahead(const pc::Speaker& speaker) const;
  // Moves on to `settled` without making samples (no output to play them on).
  void skip(const pc::Speaker& speaker, pc::Ticks settled);
  // The clock jumped or sound was off: go on from `now` without filling the gap.
  void restart(pc::Ticks now) {
    origin_ = now;
    rendered_ = 0;
  }
  // Muted, the wave fades out and stays silent; time runs on.
  void set_muted(bool muted) { muted_ = muted; }
  void set_amplitude(double amplitude) { wave_ = SquareWave(wave_.sample_rate(), amplitude); }
  // The oldest tone still to be played (older ones may be forgotten).
  std::uint64_t tone_cursor() const { return cursor_; }

 private:
  pc::Ticks time_of_sample(std::uint64_t n) const;
  std::uint64_t samples_until(pc::Ticks t) const;

  SquareWave wave_;
  pc::Ticks origin_ = 0;        // virtual time of sample 0
  std::uint64_t rendered_ = 0;  // samples rendered since origin_
  std::uint64_t cursor_ = 0;
  bool sounding_ = false;
  bool muted_ = false;
  std::vector<std::int16_t> chunk_;
};

}  // namespace sound
