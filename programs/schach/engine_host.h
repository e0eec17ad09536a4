#pragma once
// What the rules layer asks of the program around it: the thinking mark, the redraw of
// squares after a change, and the random draws. The dialogue implements it on the screen;
// tests and benchmarks implement it without one.

#include "schach/board.h"

namespace schach {

class EngineHost {
 public:
  virtual void show_thinking_mark() = 0;   // "*" at row 1, column 76
  virtual void erase_thinking_mark() = 0;  // two blanks at row 1, column 76
  virtual void draw_square(Square square) = 0;
  virtual void draw_board() = 0;
  virtual float random() = 0;  // uniform in [0, 1)

 protected:
  ~EngineHost() = default;
};

}  // namespace schach
