#pragma once
// A band-limited square wave: every edge is drawn with a windowed-sinc step, so high tones do
// not alias into a whine, and the level fades in and out over a millisecond, so starts,
// stops and tone changes do not click.

#include <array>
#include <cstdint>
#include <span>

namespace sound {

class SquareWave {
 public:
  static constexpr int taps = 16;    // width of one band-limited edge, in samples
  static constexpr int phases = 64;  // sub-sample positions of the edge table
  static constexpr double fade_seconds = 0.001;

  SquareWave(int sample_rate, double amplitude);

  // Appends out.size() samples of a tone of `hz` (0 or an inaudible frequency: silence).
  // The phase runs on across calls, so a change of frequency does not break the wave.
  void render(double hz, std::span<std::int16_t> out);
  // The delay the edge filter adds, in samples.
  static constexpr int latency() { return taps / 2; }
  int sample_rate() const { return sample_rate_; }

 private:
  void add_edge(double offset, double height);
  float next_sample(double level);

  int sample_rate_;
  double amplitude_;
  double fade_step_;
  double phase_ = 0.0;  // 0..1, high for the first half
  double gain_ = 0.0;   // the fade envelope, 0..1
  double inc_ = 0.0;    // phase step of the tone sounding or fading
  // What a step minus an ideal step looks like, sampled at `phases` offsets.
  std::array<std::array<float, taps>, phases + 1> residual_{};
  // Samples being formed: the current one and taps-1 after it (edges reach both ways).
  std::array<float, taps> pending_{};
  std::size_t head_ = 0;
};

}  // namespace sound
