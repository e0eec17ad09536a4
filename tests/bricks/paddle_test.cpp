// The paddle: which balls it catches and where it sends them.

#include <gtest/gtest.h>

#include "arcade/bricks/bricks.h"

namespace {

constexpr int paddle = 150;

TEST(Paddle, BounceRunsFromMinusSixToPlusSixAcrossThePaddle) {
  // ball x - paddle x from -5 (the ball's right pixel on the paddle's left end) to +20.
  // The division cuts toward zero, so -1, 0 and +1 all give -4.
  constexpr int expected[] = {-6, -6, -5, -5, -4, -4, -4, -3, -3, -2, -2, -1, -1,
                              0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6};
  int offset = -5;
  for (const int step : expected) {
    EXPECT_EQ(bricks::bounce_step(paddle + offset, paddle), step) << "offset " << offset;
    ++offset;
  }
}

TEST(Paddle, CatchesExactlyWhenTheBallsSixPixelsOverlapTheLine) {
  EXPECT_FALSE(bricks::caught(paddle - 6, paddle));  // pixels 144-149: one short
  EXPECT_TRUE(bricks::caught(paddle - 5, paddle));   // its last pixel on the paddle's first
  EXPECT_TRUE(bricks::caught(paddle + 20, paddle));  // its first pixel on the paddle's last
  EXPECT_FALSE(bricks::caught(paddle + 21, paddle));
}

}  // namespace
