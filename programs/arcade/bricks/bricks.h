#pragma once
// The brick-wall ball game: a paddle keeps a ball in play, every brick it touches scores.

#include "runtime/program.h"

namespace bricks {

void run(pc::Machine& machine);

// The paddle: a line of 21 pixels from its left end.
inline constexpr int paddle_length = 21;

// A ball whose top-left corner is at `ball_x` is caught by the paddle at `paddle_x` when
// its 6 pixels overlap the paddle's 21.
constexpr bool caught(int ball_x, int paddle_x) {
  return ball_x >= paddle_x - 5 && ball_x <= paddle_x + paddle_length - 1;
}

// The ball's sideways step after it bounces off the paddle: -6 at the left end, 0 in the
// middle, +6 at the right end (the division cuts toward zero).
constexpr int bounce_step(int ball_x, int paddle_x) {
  return (ball_x - paddle_x) / 2 - 4;
}

}  // namespace bricks
