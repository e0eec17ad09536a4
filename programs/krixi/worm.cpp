#include "krixi/worm.h"

#include <algorithm>
#include <cmath>

namespace krixi {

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
  lengthBefore_ = 0;
  head_ = Cell{19, room == 3 ? 18 : 19};
  columnStep_ = 0;
  rowStep_ = -1;
  pendingDirection_ = dir_up;
}

void Worm::steer(int code) {
  if (const auto s = steering(code, direction_)) {
    columnStep_ = s->columnStep;
    rowStep_ = s->rowStep;
    pendingDirection_ = s->pendingDirection;
  }
}

bool Worm::leave_head(ScreenMemory& screen, int rowStride, int bodyColour) {
  write_cell(screen, cell_offset(head_.column, head_.row, rowStride), body_char, bodyColour);
  direction_ = pendingDirection_;
  return head_.column != 0 && head_.row != 0;
}

int Worm::advance(ScreenMemory& screen, int rowStride) {
  head_.column += columnStep_;
  head_.row += rowStep_;
  lengthBefore_ = trail_.size();
  trail_.push_back(head_);
  return screen.peek(cell_offset(head_.column, head_.row, rowStride));
}

void Worm::draw_head(ScreenMemory& screen, int rowStride) {
  write_cell_attr_first(screen, cell_offset(head_.column, head_.row, rowStride), head_char,
                        head_attr);
}

void Worm::drop_tail(ScreenMemory& screen, int rowStride, int maxLength) {
  if (lengthBefore_ < static_cast<std::size_t>(std::max(maxLength, 0))) return;
  if (const auto tail = take_tail())
    write_cell(screen, cell_offset(tail->column, tail->row, rowStride), empty_char, cleared_attr);
}

std::optional<Cell> Worm::take_tail() {
  if (trail_.empty()) return std::nullopt;
  const Cell tail = trail_.front();
  trail_.pop_front();
  return tail;
}

int grown_max_length(int maxLength, int growPerRoom, int room, int growBase) {
  return std::min(maxLength + growPerRoom * room + growBase, longest_worm);
}

int mushroom_score(const ScoreTerms& t) {
  return 15 * t.lives + 9 * t.extraLifeRoom * t.room + 7 * t.growBase + 7 * t.growPerRoom -
         t.maxLength - t.minDelay;
}

int first_mushroom_offset(float rx, float ry, int rowStride) {
  const auto stride = static_cast<float>(rowStride);
  const float x = rx * 36.0f + stride + 2.0f;
  const float y = ry * 18.0f + 3.0f;
  return static_cast<int>(std::lround(2.0f * x + stride * y));
}

bool first_mushroom_fits(ScreenMemory& screen, int offset, int rowStride) {
  if (offset % 2 != 0) return false;
  if (offset % rowStride >= 2 * field_columns) return false;
  return screen.peek(offset) == empty_char;
}

Cell next_mushroom_cell(float rx, float ry) {
  return Cell{static_cast<int>(rx * 36.0f + 2.0f), static_cast<int>(ry * 18.0f + 3.0f)};
}

}  // namespace krixi
