#include "frontends/sound/square.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int rate = 48'000;

std::vector<std::int16_t> tone(sound::SquareWave& w, double hz, int samples) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
  w.render(hz, out);
  return out;
}

// Amplitude of the component at `hz` (Goertzel).
double level_at(const std::vector<std::int16_t>& s, double hz) {
  const double k = 2 * std::cos(2 * std::numbers::pi * hz / rate);
  double a = 0, b = 0;
  for (std::int16_t v : s) {
    const double c = v + k * a - b;
    b = a;
    a = c;
  }
  return std::sqrt(a * a + b * b - k * a * b) / static_cast<double>(s.size());
}

TEST(SquareWave, InaudibleTonesAreSilent) {
  sound::SquareWave w(rate, 0.2);
  for (double hz : {15'000.0, 32'767.0, 0.0}) {
    const auto s = tone(w, hz, 2000);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; })) << hz;
  }
}

TEST(SquareWave, HighToneDoesNotAlias) {
  // A naive 9 kHz square at 48 kHz folds its 5th harmonic (45 kHz) down to 3 kHz at a fifth of
  // the fundamental (-14 dB): a whine. The band-limited one must keep it far below.
  sound::SquareWave w(rate, 0.2);
  tone(w, 9000, 480);  // past the fade-in
  const auto s = tone(w, 9000, rate);
  const double fundamental = level_at(s, 9000);
  EXPECT_GT(fundamental, 1000);
  EXPECT_LT(level_at(s, 3000), fundamental * 0.003);  // below -50 dB
}

TEST(SquareWave, LowToneIsAFullSquare) {
  sound::SquareWave w(rate, 0.2);
  tone(w, 200, 480);
  const auto s = tone(w, 200, 4800);
  // Flat tops at the set level (only the edges ring a little), half high and half low.
  const double a = 0.2 * 32767;
  const auto high =
      std::count_if(s.begin(), s.end(), [&](std::int16_t v) { return std::abs(v - a) < 0.02 * a; });
  const auto low =
      std::count_if(s.begin(), s.end(), [&](std::int16_t v) { return std::abs(v + a) < 0.02 * a; });
  EXPECT_GT(high, 2200);
  EXPECT_GT(low, 2200);
  const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
  EXPECT_LT(*hi, 1.2 * a);
  EXPECT_GT(*lo, -1.2 * a);
}

TEST(SquareWave, StartAndStopFadeInsteadOfClicking) {
  sound::SquareWave w(rate, 0.2);
  const int ms = rate / 1000;
  const auto start = tone(w, 100, 4 * ms);
  // The level grows over about a millisecond instead of jumping to full at once.
  EXPECT_LT(std::abs(start[static_cast<std::size_t>(sound::SquareWave::latency() + 2)]),
            0.05 * 32767);
  const auto stop = tone(w, 0, 4 * ms);
  const std::size_t settle = sound::SquareWave::latency() + 4;
  EXPECT_GT(std::abs(stop[settle]), 0.1 * 32767);  // still fading a few samples in
  for (std::size_t i = settle; i + 1 < stop.size(); ++i)
    EXPECT_LE(std::abs(stop[i + 1]), std::abs(stop[i]) + 2);
  EXPECT_EQ(stop.back(), 0);
}

TEST(SquareWave, ChangeOfToneKeepsThePhase) {
  // 1 kHz into the low half of a period, then 500 Hz: the wave stays low instead of
  // restarting its period with a fresh edge (a click) at the change.
  sound::SquareWave w(rate, 0.2);
  tone(w, 1000, 480);  // whole periods
  tone(w, 1000, 36);   // three quarters: low
  const auto after = tone(w, 500, 16);
  for (std::size_t i = sound::SquareWave::latency() + 4; i < after.size(); ++i)
    EXPECT_LT(after[i], -0.15 * 32767);
}

}  // namespace

// The silence after a tone carries the tail of its fade and last edge, however finely the
// silence is cut into calls, and a tone after a long silence starts as on a fresh wave.
TEST(SquareWave, SilenceAfterAToneIsTheSameInAnyPieces) {
  sound::SquareWave whole(rate, 0.2), pieces(rate, 0.2);
  const auto start_whole = tone(whole, 1000.0, 480);
  EXPECT_EQ(start_whole, tone(pieces, 1000.0, 480));
  const auto tail = tone(whole, 0.0, 200);
  std::vector<std::int16_t> cut;
  for (int i = 0; i < 200; ++i) cut.push_back(tone(pieces, 0.0, 1)[0]);
  EXPECT_EQ(tail, cut);
  EXPECT_TRUE(std::any_of(tail.begin(), tail.begin() + 60, [](std::int16_t v) { return v != 0; }));
  EXPECT_TRUE(std::all_of(tail.end() - 20, tail.end(), [](std::int16_t v) { return v == 0; }));
  sound::SquareWave fresh(rate, 0.2);
  EXPECT_EQ(tone(whole, 440.0, 960), tone(fresh, 440.0, 960));
}
