#pragma once
// The worm's movement, the mushrooms and the score. The worm's cells are remembered oldest
// first; what the head runs into is read from screen memory at its new cell.

#include <cstddef>
#include <deque>
#include <optional>

#include "krixi/screen.h"

namespace krixi {

// Directions as the game numbers them.
inline constexpr int dir_right = 1;
inline constexpr int dir_left = 2;
inline constexpr int dir_down = 3;
inline constexpr int dir_up = 4;
inline constexpr int dir_none = 0;  // before the first step of a run

// Key codes compared (the last character a poll yields: a cursor key's scan code).
inline constexpr int key_right = 77;
inline constexpr int key_left = 75;
inline constexpr int key_up = 72;
inline constexpr int key_down = 80;

inline constexpr int start_max_length = 15;
inline constexpr int longest_worm = 240;

struct Cell {
  int column;  // 0-based
  int row;
  bool operator==(const Cell&) const = default;
};

struct Steering {
  int column_step;
  int row_step;
  int pending_direction;
  bool operator==(const Steering&) const = default;
};

// The step a key asks for; a key that would turn the worm back keeps it going the way it
// went. Nothing for keys that do not steer.
std::optional<Steering> steering(int code, int direction);

class Worm {
 public:
  // Room start: no cells, the head at column 19 and row 19 (row 18 in room 3), going up.
  // The direction of the last step made is kept; a run starts with none, so its first key
  // may turn the worm any way.
  void start(int room);
  void steer(int code);
  // The head becomes a body cell and the pending direction the direction. False when the
  // head stood in column or row 0, which counts as a collision.
  bool leave_head(ScreenMemory& screen, int row_stride, int body_colour);
  // Moves the head one step, adds its cell and returns the character found there.
  int advance(ScreenMemory& screen, int row_stride);
  void draw_head(ScreenMemory& screen, int row_stride);
  // After a step onto an empty cell: the tail goes when the worm was already as long as it
  // may be before the step.
  void drop_tail(ScreenMemory& screen, int row_stride, int max_length);
  // The oldest cell, taken out of the worm.
  std::optional<Cell> take_tail();

  Cell head() const { return head_; }
  int direction() const { return direction_; }
  std::size_t length() const { return trail_.size(); }

 private:
  Cell head_{19, 19};
  int column_step_ = 0;
  int row_step_ = -1;
  int direction_ = dir_none;
  int pending_direction_ = dir_up;
  std::deque<Cell> trail_;  // tail first, head last
  std::size_t length_before_ = 0;
};

// The maximum length after a mushroom in the room, at most 240.
int grown_max_length(int max_length, int grow_per_room, int room, int grow_base);

// Points for a mushroom, with the maximum length already grown by it.
struct ScoreTerms {
  int lives;
  int extra_life_room;
  int room;
  int grow_base;
  int grow_per_room;
  int max_length;
  int min_delay;
};
int mushroom_score(const ScoreTerms& t);

// The first mushroom of a room comes from two random numbers by a formula that puts it two
// rows lower and at any byte of a row; the offset is drawn again until it is usable.
int first_mushroom_offset(float rx, float ry, int row_stride);
// A usable offset is a character byte holding a blank within the field's 40 columns.
bool first_mushroom_fits(ScreenMemory& screen, int offset, int row_stride);

// Every later mushroom: columns 2-37 and rows 3-20 (0-based), drawn again until empty.
Cell next_mushroom_cell(float rx, float ry);

}  // namespace krixi
