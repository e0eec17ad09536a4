#include "frontends/web/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int rate = 48'000;

bool audible(std::span<const std::int16_t> s) {
  return std::any_of(s.begin(), s.end(), [](std::int16_t v) { return std::abs(v) > 100; });
}

TEST(WebSound, ATonePlaysOnceThenSilenceIsNotSent) {
  pc::Speaker speaker;
  speaker.schedule(pc::ticks_from_ms(10), pc::ticks_from_ms(110), 440.0);
  web::SpeakerSound sound(rate, 0);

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
  EXPECT_TRUE(sound.render(speaker, pc::ticks_from_ms(500)).empty()) << "silence is not sent";
  EXPECT_FALSE(sound.busy(speaker));
}

TEST(WebSound, InaudibleRestsAndARestartLeaveNoBacklog) {
  pc::Speaker speaker;
  speaker.schedule(0, pc::ticks_from_ms(100), pc::silence_hz);
  web::SpeakerSound sound(rate, 0);
  EXPECT_FALSE(sound.busy(speaker));
  EXPECT_TRUE(sound.render(speaker, pc::ticks_from_ms(100)).empty());

  speaker.schedule(pc::ticks_from_ms(1000), pc::ticks_from_ms(1100), 880.0);
  EXPECT_TRUE(sound.busy(speaker));
  sound.restart(pc::ticks_from_ms(1000));  // the clock jumped: nothing owed for the gap
  const auto samples = sound.render(speaker, pc::ticks_from_ms(1050));
  EXPECT_NEAR(static_cast<double>(samples.size()), 0.050 * rate, 2.0);
  EXPECT_TRUE(audible(samples));
}

}  // namespace
