#include "frontends/sound/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int rate = 48'000;

bool audible(std::span<const std::int16_t> s) {
  return std::any_of(s.begin(), s.end(), [](std::int16_t v) { return std::abs(v) > 100; });
}

TEST(SpeakerSamples, ATonePlaysOnceThenFadesToSilence) {
  pc::Speaker speaker;
  speaker.schedule(pc::ticks_from_ms(10), pc::ticks_from_ms(110), 440.0);
  sound::SpeakerSamples sound(rate, 0.2, 0);

  const auto first = sound.render(speaker, pc::ticks_from_ms(60));
  EXPECT_NEAR(static_cast<double>(first.size()), 0.060 * rate, 2.0);
  EXPECT_TRUE(audible(first));
  EXPECT_TRUE(sound.render(speaker, pc::ticks_from_ms(60)).empty()) << "the same stretch twice";

  const auto rest = sound.render(speaker, pc::ticks_from_ms(200));
  EXPECT_NEAR(static_cast<double>(rest.size()), 0.140 * rate, 2.0);
  // The tone ends at 110 ms; what follows it fades to nothing.
  EXPECT_TRUE(audible(rest.subspan(0, static_cast<std::size_t>(0.040 * rate))));
  EXPECT_FALSE(audible(rest.subspan(static_cast<std::size_t>(0.060 * rate))));
  EXPECT_EQ(sound.tone_cursor(), speaker.end_index()) << "the finished tone may be forgotten";
  sound.render(speaker, pc::ticks_from_ms(500));
  EXPECT_FALSE(sound.sounding()) << "nothing but silence after the fade";
  EXPECT_FALSE(sound.audible_ahead(speaker));
}

TEST(SpeakerSamples, InaudibleRestsAndARestartLeaveNoBacklog) {
  pc::Speaker speaker;
  speaker.schedule(0, pc::ticks_from_ms(100), pc::silence_hz);
  sound::SpeakerSamples sound(rate, 0.2, 0);
  EXPECT_FALSE(sound.audible_ahead(speaker));
  sound.render(speaker, pc::ticks_from_ms(100));
  EXPECT_FALSE(sound.sounding());

  speaker.schedule(pc::ticks_from_ms(1000), pc::ticks_from_ms(1100), 880.0);
  EXPECT_TRUE(sound.audible_ahead(speaker));
  sound.restart(pc::ticks_from_ms(1000));  // the clock jumped: nothing owed for the gap
  const auto samples = sound.render(speaker, pc::ticks_from_ms(1050));
  EXPECT_NEAR(static_cast<double>(samples.size()), 0.050 * rate, 2.0);
  EXPECT_TRUE(audible(samples));
}

TEST(SpeakerSamples, MutedTheToneFadesOutWhileTimeRunsOn) {
  pc::Speaker speaker;
  speaker.schedule(0, pc::ticks_from_s(1), 440.0);
  sound::SpeakerSamples sound(rate, 0.2, 0);
  EXPECT_TRUE(audible(sound.render(speaker, pc::ticks_from_ms(100))));
  sound.set_muted(true);
  const auto muted = sound.render(speaker, pc::ticks_from_ms(200));
  EXPECT_NEAR(static_cast<double>(muted.size()), 0.100 * rate, 2.0);
  EXPECT_FALSE(audible(muted.subspan(static_cast<std::size_t>(0.010 * rate))));
}

}  // namespace
