#pragma once
// Reads the speaker timeline the way the script's `tones` reading shows it.

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "pc/machine.h"

namespace sound_test {

struct Heard {
  long hz;
  long ms;
  double start_ms;
  bool operator==(const Heard& o) const { return hz == o.hz && std::labs(ms - o.ms) <= 1; }
};

class Timeline {
 public:
  explicit Timeline(const pc::Speaker& speaker) : speaker_(speaker), seen_(speaker.end_index()) {}
  // The tones begun since the last call.
  std::vector<Heard> take() {
    std::vector<Heard> out;
    for (; seen_ < speaker_.end_index(); ++seen_) {
      const pc::Tone& t = speaker_.at(seen_);
      out.push_back({std::lround(t.hz), std::lround(pc::ms_from_ticks(t.end - t.start)),
                     pc::ms_from_ticks(t.start)});
    }
    return out;
  }

 private:
  const pc::Speaker& speaker_;
  std::uint64_t seen_;
};

inline std::ostream& operator<<(std::ostream& os, const Heard& h) {
  return os << h.hz << " Hz " << h.ms << " ms at " << h.start_ms;
}

inline constexpr long silence = 32767;

}  // namespace sound_test
