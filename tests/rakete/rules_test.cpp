// The rocket game's rules: the speed keys, where asteroids rise, collisions and steering.

#include "arcade/rakete/rules.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

TEST(RaketeRules, SpeedKeysChooseTheirDelayAndNonDigitsCountAsOne) {
  const struct {
    std::string key;
    std::optional<int> speed;
  } cases[] = {
      {"1", 1},
      {"3", 3},
      {"6", 6},
      {"0", 1},
      {"x", 1},
      {"\r", 1},
      {std::string("\0K", 2), 1},
      {"7", std::nullopt},
      {"9", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rakete::speed_for_key(c.key), c.speed) << c.key;

  const long delays[] = {800, 600, 400, 300, 200, 1};
  for (int speed = 1; speed <= 6; ++speed) {
    EXPECT_EQ(rakete::flight_delay(speed), delays[speed - 1]);
  }
}

TEST(RaketeRules, AsteroidsRiseInColumnsSevenToSeventySix) {
  EXPECT_FALSE(rakete::asteroid_offset_taken(5));
  EXPECT_TRUE(rakete::asteroid_offset_taken(6));
  EXPECT_TRUE(rakete::asteroid_offset_taken(75));
  EXPECT_FALSE(rakete::asteroid_offset_taken(76));
  EXPECT_FALSE(rakete::asteroid_offset_taken(100));
}

TEST(RaketeRules, AnAsteroidInAnyOfTheRocketsFourCellsIsAHit) {
  // The rocket at rocketPos 10 covers columns 11 to 14.
  for (int column = 8; column <= 17; ++column) {
    std::array<int, 81> row1{};
    row1[static_cast<std::size_t>(column)] = rakete::asteroid;
    const bool hit =
        rakete::rocket_hit(10, [&](int k) { return row1[static_cast<std::size_t>(k)]; });
    EXPECT_EQ(hit, column >= 11 && column <= 14) << column;
  }
  std::array<int, 81> trail{};
  trail.fill(rakete::rocket_body);
  EXPECT_FALSE(rakete::rocket_hit(10, [&](int k) { return trail[static_cast<std::size_t>(k)]; }));
}

TEST(RaketeRules, TheRocketPointsItsNoseTheWayItFlies) {
  EXPECT_EQ(rakete::rocket_picture(0), (std::array<int, 4>{15, 219, 219, 16}));
  EXPECT_EQ(rakete::rocket_picture(1), (std::array<int, 4>{17, 219, 219, 15}));
}

TEST(RaketeRules, CursorKeysAndCapitalLettersSteer) {
  const struct {
    std::string key;
    int pos, facing;
    int draw_facing, new_pos, new_facing;
  } cases[] = {
      {std::string("\0M", 2), 5, 1, 0, 6, 0},
      {std::string("\0K", 2), 5, 0, 1, 4, 1},
      {"M", 5, 1, 0, 6, 0},
      {"K", 5, 0, 1, 4, 1},
      {"m", 5, 1, 1, 5, 1},
      {"", 5, 0, 0, 5, 0},
      // At the left edge the rocket is drawn once more and goes no further.
      {std::string("\0K", 2), 1, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    const rakete::Steering s = rakete::steer(c.key, c.pos, c.facing);
    EXPECT_EQ(s.draw_facing, c.draw_facing) << c.key << " at " << c.pos;
    EXPECT_EQ(s.rocket_pos, c.new_pos) << c.key << " at " << c.pos;
    EXPECT_EQ(s.facing, c.new_facing) << c.key << " at " << c.pos;
  }
}

TEST(RaketeRules, TheFlightEndsPastColumnSeventySix) {
  EXPECT_FALSE(rakete::flight_over(76));
  EXPECT_TRUE(rakete::flight_over(77));
}

}  // namespace
