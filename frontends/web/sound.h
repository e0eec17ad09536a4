#pragma once
// The speaker's timeline as samples for the page's Web Audio output, a little behind the
// virtual clock: everything up to the settled time is final and is rendered once.

#include <cstdint>
#include <span>
#include <vector>

#include "frontends/window/square.h"
#include "pc/speaker.h"

namespace web {

inline constexpr double sound_amplitude = 0.2;

class SpeakerSound {
 public:
  SpeakerSound(int sample_rate, pc::Ticks now) : wave_(sample_rate, sound_amplitude) {
    restart(now);
  }

  int sample_rate() const { return wave_.sample_rate(); }
  // The samples from where the last call stopped up to `settled`; empty when they would all
  // be silence (nothing needs sending then).
  std::span<const std::int16_t> render(const pc::Speaker& speaker, pc::Ticks settled);
  // The clock jumped or sound was off: go on from `now` without filling the gap.
  void restart(pc::Ticks now) {
    origin_ = now;
    rendered_ = 0;
  }
  // The oldest tone still to be played (older ones may be forgotten).
  std::uint64_t tone_cursor() const { return cursor_; }
  // A tone is sounding or fading at the settled time, or an audible one is still to come.
  bool busy(const pc::Speaker& speaker) const;

 private:
  pc::Ticks time_of_sample(std::uint64_t n) const;
  std::uint64_t samples_until(pc::Ticks t) const;

  window::SquareWave wave_;
  pc::Ticks origin_ = 0;        // virtual time of sample 0
  std::uint64_t rendered_ = 0;  // samples rendered since origin_
  std::uint64_t cursor_ = 0;
  bool sounding_ = false;  // the last samples were not all silent
  std::vector<std::int16_t> chunk_;
};

}  // namespace web
