#include "frontends/sound/square.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "pc/speaker.h"

namespace sound {

namespace {

// The edge filter passes everything below this share of the sample rate.
constexpr double cutoff = 0.45;

}  // namespace

SquareWave::SquareWave(int sample_rate, double amplitude)
    : sample_rate_(sample_rate),
      amplitude_(amplitude),
      fade_step_(1.0 / std::max(1.0, fade_seconds * sample_rate)) {
  // Integrate a Blackman-windowed sinc finely to get the band-limited step B(x) over
  // x in [-taps/2, taps/2], then store B(x) - H(x) (H: the ideal step) at the tap positions.
  constexpr int fine = 64;  // integration steps per table step
  const int n = taps * phases * fine;
  std::vector<double> step(static_cast<std::size_t>(n + 1));
  double sum = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double x = -taps / 2.0 + static_cast<double>(i) * taps / n;
    const double arg = 2.0 * cutoff * x;
    const double sinc =
        std::abs(arg) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
    const double w = static_cast<double>(i) / n;
    const double blackman =
        0.42 - 0.5 * std::cos(2 * std::numbers::pi * w) + 0.08 * std::cos(4 * std::numbers::pi * w);
    sum += sinc * blackman;
    step[static_cast<std::size_t>(i)] = sum;
  }
  for (double& s : step) s /= sum;
  auto band_limited = [&](double x) {
    const double pos = (x + taps / 2.0) * n / taps;
    const auto i = static_cast<std::size_t>(std::clamp(pos, 0.0, static_cast<double>(n)));
    return step[i];
  };
  for (int p = 0; p <= phases; ++p) {
    // The edge lies `d` samples before the newest sample of the window.
    const double d = static_cast<double>(p) / phases;
    for (int k = 0; k < taps; ++k) {
      const double x = d - taps / 2.0 + k;
      // The naive wave has stepped for the samples from the newest on (d < 1 always, so
      // this holds for the row d = 1 too, which only serves as the limit of d -> 1).
      const double ideal = k >= taps / 2 ? 1.0 : 0.0;
      residual_[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)] =
          static_cast<float>(band_limited(x) - ideal);
    }
  }
}

void SquareWave::add_edge(double offset, double height) {
  const double pos = offset * phases;
  const auto p = static_cast<std::size_t>(std::min<double>(pos, phases - 1));
  const auto frac = static_cast<float>(pos - static_cast<double>(p));
  const auto& a = residual_[p];
  const auto& b = residual_[p + 1];
  for (std::size_t k = 0; k < taps; ++k) {
    const float r = a[k] + (b[k] - a[k]) * frac;
    pending_[(head_ + k) % taps] += static_cast<float>(height) * r;
  }
}

float SquareWave::next_sample(double level) {
  // The slot taps/2 ahead of the oldest holds the naive level of the newest sample.
  pending_[(head_ + taps / 2) % taps] += static_cast<float>(level);
  const float out = pending_[head_];
  pending_[head_] = 0.0f;
  head_ = (head_ + 1) % taps;
  return out;
}

void SquareWave::render(double hz, std::span<std::int16_t> out) {
  const bool audible = hz > 0.0 && hz < pc::silent_from_hz;
  if (audible) {
    if (gain_ == 0.0) phase_ = 0.0;  // a tone out of silence starts on its edge
    inc_ = hz / sample_rate_;
  }
  // Silence with nothing left of the last edge is zeros (the filter would give the same).
  if (!audible && gain_ == 0.0 &&
      std::all_of(pending_.begin(), pending_.end(), [](float p) { return p == 0.0f; })) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    return;
  }
  // Fading out, the last tone runs on until its level reaches zero.
  const double inc = inc_;
  for (std::int16_t& sample : out) {
    const double target = audible ? 1.0 : 0.0;
    if (gain_ < target) gain_ = std::min(target, gain_ + fade_step_);
    if (gain_ > target) gain_ = std::max(target, gain_ - fade_step_);
    if (gain_ > 0.0 && inc > 0.0) {
      const double before = phase_;
      phase_ += inc;
      // Edges inside this sample: at phase 0.5 (down) and 1.0 (up).
      if (before < 0.5 && phase_ >= 0.5) add_edge((phase_ - 0.5) / inc, -2.0 * gain_);
      if (phase_ >= 1.0) {
        phase_ -= 1.0;
        add_edge(phase_ / inc, 2.0 * gain_);
        if (phase_ >= 0.5) add_edge((phase_ - 0.5) / inc, -2.0 * gain_);
      }
    }
    const double level = gain_ > 0.0 && inc > 0.0 ? (phase_ < 0.5 ? gain_ : -gain_) : 0.0;
    const float v = next_sample(level) * static_cast<float>(amplitude_);
    sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }
}

}  // namespace sound
