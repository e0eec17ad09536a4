// The road game's rules: points per step, the road lines, the car's moves and the burst.

#include "arcade/strasse/rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using strasse::Car;

TEST(StrasseRules, TheLowerTheCarTheMorePointsAStep) {
  const int expected[][2] = {{4, 2}, {5, 2}, {9, 4}, {10, 5}, {19, 9}, {20, 10}};
  for (const auto& c : expected) EXPECT_EQ(strasse::step_points(c[0]), c[1]) << c[0];
}

TEST(StrasseRules, TheRoadLiesAroundItsCentre) {
  const strasse::RoadLine line = strasse::road_line(40.0f, 5, 7);
  EXPECT_EQ(line.left, 35);
  EXPECT_EQ(line.width, 12);
  EXPECT_EQ(line.right, 33);
  const std::string text = strasse::road_text(line);
  EXPECT_EQ(text, std::string(35, '\xB1') + std::string(12, ' ') + std::string(33, '\xB1'));
}

TEST(StrasseRules, TheBendsSwingWiderAsTheStepsGoOn) {
  const float half_pi = 1.5707964f;
  EXPECT_NEAR(strasse::road_centre(1, half_pi), 45.003f, 1e-4);
  EXPECT_NEAR(strasse::road_centre(10000, -half_pi), 5.0f, 1e-3);
  EXPECT_NEAR(strasse::next_phase(0.1f, 1), 0.1f + 0.0002f + 0.2f, 1e-6);
}

// After very long drives the computed centre leaves the screen; every line still has 80
// characters and a roadside of at least one on each side.
TEST(StrasseRules, EveryRoadLineKeepsBothRoadsidesOnTheScreen) {
  float phase = 0.1f;
  for (int step = 1; step <= 40000; ++step) {
    const float centre = strasse::road_centre(step, phase);
    for (const int a : {3, 12}) {
      for (const int b : {3, 12}) {
        const strasse::RoadLine line = strasse::road_line(centre, a, b);
        ASSERT_GE(line.left, 1) << "step " << step;
        ASSERT_GE(line.right, 1) << "step " << step;
        ASSERT_EQ(line.left + line.width + line.right, 80) << "step " << step;
        ASSERT_EQ(line.width, a + b);
      }
    }
    phase = strasse::next_phase(phase, step);
  }
  EXPECT_EQ(strasse::road_line(-200.0f, 12, 12).left, 1);
  EXPECT_EQ(strasse::road_line(300.0f, 12, 12).right, 1);
}

TEST(StrasseRules, UpAndDownStopAtRowsFourAndTwenty) {
  EXPECT_FALSE(strasse::move_up({4, 40}).blank);
  EXPECT_EQ(strasse::move_up({4, 40}).car.row, 4);
  const strasse::Move up = strasse::move_up({5, 40});
  EXPECT_EQ(up.car.row, 4);
  EXPECT_EQ(up.blanked.row, 3);

  EXPECT_FALSE(strasse::move_down({20, 40}).blank);
  EXPECT_EQ(strasse::move_down({20, 40}).car.row, 20);
  const strasse::Move down = strasse::move_down({19, 40});
  EXPECT_EQ(down.car.row, 20);
  EXPECT_EQ(down.blanked.row, 18);  // the old body, one row above the car's old row
}

TEST(StrasseRules, SidewaysMovesBlankTheOldBodyAndStayOnTheScreen) {
  const strasse::Move left = strasse::move_left({10, 40});
  EXPECT_EQ(left.car.column, 39);
  EXPECT_TRUE(left.blank);
  EXPECT_EQ(left.blanked.row, 9);
  EXPECT_EQ(left.blanked.column, 40);
  EXPECT_EQ(strasse::move_right({10, 40}).car.column, 41);
  EXPECT_EQ(strasse::move_left({10, 1}).car.column, 1);
  EXPECT_EQ(strasse::move_right({10, 80}).car.column, 80);
}

TEST(StrasseRules, TheBurstSurroundsTheCarAndStaysOnTheScreen) {
  const auto middle = strasse::burst_cells({10, 40});
  ASSERT_EQ(middle.size(), 24u);
  EXPECT_EQ(middle.front().row, 9);
  EXPECT_EQ(middle.front().column, 39);
  EXPECT_EQ(middle.back().row, 13);
  EXPECT_EQ(middle.back().column, 43);

  for (const Car car : {Car{4, 1}, Car{20, 80}, Car{4, 2}, Car{20, 79}}) {
    const auto cells = strasse::burst_cells(car);
    EXPECT_LT(cells.size(), 24u);
    for (const Car& cell : cells) {
      EXPECT_GE(cell.row, 1);
      EXPECT_LE(cell.row, 24);
      EXPECT_GE(cell.column, 1);
      EXPECT_LE(cell.column, 80);
    }
  }
}

}  // namespace
