#include "frontends/sound/samples.h"

#include <algorithm>

namespace sound {

SpeakerSamples::SpeakerSamples(int sample_rate, double amplitude, pc::Ticks now)
    : wave_(sample_rate, amplitude) {
  restart(now);
}

pc::Ticks SpeakerSamples::time_of_sample(std::uint64_t n) const {
  return origin_ + n * pc::pit_input_hz / static_cast<std::uint64_t>(sample_rate());
}

std::uint64_t SpeakerSamples::samples_until(pc::Ticks t) const {
  if (t <= origin_) return 0;
  return (t - origin_) * static_cast<std::uint64_t>(sample_rate()) / pc::pit_input_hz;
}

bool SpeakerSamples::audible_ahead(const pc::Speaker& speaker) const {
  for (std::uint64_t i = std::max(cursor_, speaker.first_index()); i < speaker.end_index(); ++i) {
    const double hz = speaker.at(i).hz;
    if (hz > 0.0 && hz < pc::silent_from_hz) return true;
  }
  return false;
}

void SpeakerSamples::skip(const pc::Speaker& speaker, pc::Ticks settled) {
  cursor_ = std::max(cursor_, speaker.first_index());
  while (cursor_ < speaker.end_index() && speaker.at(cursor_).end <= settled) ++cursor_;
  rendered_ = std::max(rendered_, samples_until(settled));
  sounding_ = false;
}

std::span<const std::int16_t> SpeakerSamples::render(const pc::Speaker& speaker,
                                                     pc::Ticks settled) {
  cursor_ = std::max(cursor_, speaker.first_index());
  const std::uint64_t target = samples_until(settled);
  if (target <= rendered_) return {};
  const auto count = static_cast<std::size_t>(target - rendered_);
  chunk_.assign(count, 0);
  std::size_t i = 0;
  while (i < count) {
    // One stretch of a single tone (or of silence) up to its next boundary.
    const pc::Ticks t = time_of_sample(rendered_ + i);
    while (cursor_ < speaker.end_index() && speaker.at(cursor_).end <= t) ++cursor_;
    double hz = 0.0;
    pc::Ticks boundary = settled;
    if (cursor_ < speaker.end_index()) {
      const pc::Tone& tone = speaker.at(cursor_);
      if (tone.start <= t) {
        hz = tone.hz;
        boundary = std::min(tone.end, settled);
      } else {
        boundary = std::min(tone.start, settled);
      }
    }
    // The first sample at or after the boundary ends this stretch.
    std::uint64_t stop = samples_until(boundary);
    while (time_of_sample(stop) < boundary) ++stop;
    const std::size_t end =
        std::clamp<std::size_t>(static_cast<std::size_t>(stop - rendered_), i + 1, count);
    wave_.render(muted_ ? 0.0 : hz, std::span<std::int16_t>(chunk_.data() + i, end - i));
    i = end;
  }
  rendered_ = target;
  sounding_ = std::any_of(chunk_.begin(), chunk_.end(), [](std::int16_t s) { return s != 0; });
  return chunk_;
}

}  // namespace sound
