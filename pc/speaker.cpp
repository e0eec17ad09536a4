#include "pc/speaker.h"

namespace pc {

void Speaker::schedule(Ticks start, Ticks end, double hz) {
  if (end <= start) return;
  if (driven_open_) drive(start, std::nullopt);
  tones_.push_back({start, end, hz});
}

void Speaker::drive(Ticks now, std::optional<double> hz) {
  if (driven_open_ && !tones_.empty()) {
    Tone& last = tones_.back();
    if (hz && last.hz == *hz) return;
    last.end = now;
    if (last.end <= last.start) tones_.pop_back();
    driven_open_ = false;
  }
  if (hz) {
    tones_.push_back({now, open_end, *hz});
    driven_open_ = true;
  }
}

void Speaker::discard_before(std::uint64_t index) {
  while (first_index_ < index && tones_.size() > 1) {
    tones_.pop_front();
    ++first_index_;
  }
}

std::optional<double> Speaker::sounding_at(Ticks t) const {
  for (auto it = tones_.rbegin(); it != tones_.rend(); ++it) {
    if (it->start <= t && t < it->end) return it->hz;
    if (it->end <= t && it->start <= t) break;
  }
  return std::nullopt;
}

bool Speaker::silent_from(Ticks t) const {
  return tones_.empty() || tones_.back().end <= t;
}

}  // namespace pc
