/*
 * Moves the worm as a queue of cells, newest at the back, and works out growth, score and mushroom
 * places. A step calls advance, then draw_head, then drop_tail if the cell was empty; before the
 * next one, steer takes the key and leave_head turns the old head into body. Collisions are not
 * judged here: advance only returns the character it found.
 */
#include "krixi/worm.h"

#include <algorithm>
#include <cmath>

namespace krixi {

// A key against the current direction keeps the worm going: right while moving left yields the
// left step again, so it cannot turn back into itself.
std::optional<Steering> steering(int code, int direction) {
  switch (code) {
    case key_right:
      return direction == dir_left ? Steering{-1, 0, dir_left} : Steering{1, 0, dir_right};
    case key_left:
      return direction == dir_right ? Steering{1, 0, dir_right} : Steering{-1, 0, dir_left};
    case key_up:
      return direction == dir_down ? Steering{0, 1, dir_down} : Steering{0, -1, dir_up};
    case key_down:
      return direction == dir_up ? Steering{0, -1, dir_up} : Steering{0, 1, dir_down};
    default:
      return std::nullopt;
  }
}

void Worm::start(int room) {
  trail_.clear();
  length_before_ = 0;
  // Cells are 0-based, so row 19 is row 20 of the room table, where room 3 has a bar; it starts
  // one higher.
  head_ = Cell{19, room == 3 ? 18 : 19};
  column_step_ = 0;
  row_step_ = -1;
  pending_direction_ = dir_up;
}

void Worm::steer(int code) {
  if (const auto s = steering(code, direction_)) {
    column_step_ = s->column_step;
    row_step_ = s->row_step;
    pending_direction_ = s->pending_direction;
  }
}

bool Worm::leave_head(ScreenMemory& screen, int row_stride, int body_colour) {
  write_cell(screen, cell_offset(head_.column, head_.row, row_stride), body_char, body_colour);
  // The new direction counts only once the body is drawn, so steer has to run first and judges its
  // key against the old one.
  direction_ = pending_direction_;
  return head_.column != 0 && head_.row != 0;
}

int Worm::advance(ScreenMemory& screen, int row_stride) {
  head_.column += column_step_;
  head_.row += row_step_;
  length_before_ = trail_.size();
  trail_.push_back(head_);
  return screen.peek(cell_offset(head_.column, head_.row, row_stride));
}

void Worm::draw_head(ScreenMemory& screen, int row_stride) {
  write_cell_attr_first(screen, cell_offset(head_.column, head_.row, row_stride), head_char,
                        head_attr);
}

void Worm::drop_tail(ScreenMemory& screen, int row_stride, int max_length) {
  // The length is from before the push: with a maximum of 10, a trail of 9 grows to 10, and from
  // then on each call removes one cell.
  if (length_before_ < static_cast<std::size_t>(std::max(max_length, 0))) return;
  if (const auto tail = take_tail())
    write_cell(screen, cell_offset(tail->column, tail->row, row_stride), empty_char, cleared_attr);
}

std::optional<Cell> Worm::take_tail() {
  if (trail_.empty()) return std::nullopt;
  const Cell tail = trail_.front();
  trail_.pop_front();
  return tail;
}

int grown_max_length(int max_length, int grow_per_room, int room, int grow_base) {
  return std::min(max_length + grow_per_room * room + grow_base, longest_worm);
}

// Leicht, five lives, room 1, maximum length 43: 75 + 18 + 70 + 21 - 43 - 30 = 111.
int mushroom_score(const ScoreTerms& t) {
  return 15 * t.lives + 9 * t.extra_life_room * t.room + 7 * t.grow_base + 7 * t.grow_per_room -
         t.max_length - t.min_delay;
}

// y keeps its fraction, which shifts the offset along the row, so it may be odd or beyond column
// 40; first_mushroom_fits rejects those. Two zero draws give 164 + 240 = 404 with a stride of 80.
int first_mushroom_offset(float rx, float ry, int row_stride) {
  const auto stride = static_cast<float>(row_stride);
  const float x = rx * 36.0f + stride + 2.0f;
  const float y = ry * 18.0f + 3.0f;
  return static_cast<int>(std::lround(2.0f * x + stride * y));
}

bool first_mushroom_fits(ScreenMemory& screen, int offset, int row_stride) {
  if (offset % 2 != 0) return false;
  // Matters for the 160-byte stride, where bytes from 80 on belong to columns 41-80.
  if (offset % row_stride >= 2 * field_columns) return false;
  return screen.peek(offset) == empty_char;
}

Cell next_mushroom_cell(float rx, float ry) {
  return Cell{static_cast<int>(rx * 36.0f + 2.0f), static_cast<int>(ry * 18.0f + 3.0f)};
}

}  // namespace krixi
