#pragma once
// The PC speaker as a timeline of tones. Frontends render it; tests read it.

#include <cstdint>
#include <deque>
#include <optional>

#include "pc/time.h"

namespace pc {

// A frequency at or above this is an inaudible rest (the programs use 32767 Hz for silence).
inline constexpr double silent_from_hz = 15'000.0;
inline constexpr double silence_hz = 32'767.0;
inline constexpr Ticks open_end = ~Ticks{0};

inline constexpr std::uint16_t port_system_control = 0x61;
inline constexpr std::uint8_t speaker_gate_bit = 0x01;  // timer channel 2 gate
inline constexpr std::uint8_t speaker_data_bit = 0x02;  // speaker follows channel 2

struct Tone {
  Ticks start = 0;
  Ticks end = open_end;  // open_end while the tone goes on (the chip drives it)
  double hz = 0.0;
};

class Speaker {
 public:
  // A tone with a known length, possibly in the future (the runtime's queue).
  void schedule(Ticks start, Ticks end, double hz);
  // The chip drives the speaker: a new frequency from now on, or silence (nullopt).
  void drive(Ticks now, std::optional<double> hz);

  // Tones by absolute index: first_index() is the oldest kept.
  std::uint64_t first_index() const { return first_index_; }
  std::uint64_t end_index() const { return first_index_ + tones_.size(); }
  const Tone& at(std::uint64_t index) const {
    return tones_[static_cast<std::size_t>(index - first_index_)];
  }
  // Forgets tones before index (all their readers have seen them).
  void discard_before(std::uint64_t index);
  // Sounding at virtual time t (nullopt: off).
  std::optional<double> sounding_at(Ticks t) const;
  // Nothing sounds from t on: no tone goes on or is scheduled past it.
  bool silent_from(Ticks t) const;

 private:
  std::deque<Tone> tones_;
  std::uint64_t first_index_ = 0;
  bool driven_open_ = false;
};

}  // namespace pc
