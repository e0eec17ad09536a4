/*
 * Turns a table of rectangles into obstacles in screen memory and writes the doors over the walls.
 * build_room picks a room by number and paints its rectangles in table order, so a later one
 * overrides an earlier one. Nothing is kept besides the characters written, and the worm and the
 * mushroom search read those back.
 */
#include "krixi/rooms.h"

#include <cstddef>

namespace krixi {

namespace {

// A rectangle of cells, 1-based rows and columns, all inclusive: filled with obstacles or
// cleared again.
struct Span {
  bool clear;
  int top;
  int bottom;
  int left;
  int right;
};

constexpr Span fill(int top, int bottom, int left, int right) {
  return {false, top, bottom, left, right};
}
constexpr Span clear(int top, int bottom, int left, int right) {
  return {true, top, bottom, left, right};
}

struct Room {
  // Must match the entries given: an unused Span is all zeros, and painting it would write one
  // cell up and left of the field.
  int spans;
  std::array<Span, 3> span;
};

// Order matters. Room 10 fills columns 3-38 and clears 3-23, leaving a block at 24-38; room 11
// draws its bar last, or the clearing would cut it.
constexpr std::array<Room, room_count> rooms{{
    {0, {}},                                                                // 1
    {1, {fill(14, 14, 6, 36)}},                                             // 2
    {2, {fill(7, 7, 6, 36), fill(20, 20, 6, 36)}},                          // 3
    {2, {fill(7, 7, 8, 33), fill(8, 23, 19, 19)}},                          // 4
    {2, {fill(12, 12, 2, 17), fill(12, 12, 23, 39)}},                       // 5
    {2, {fill(7, 20, 7, 13), fill(7, 20, 21, 34)}},                         // 6
    {3, {fill(10, 10, 2, 19), fill(18, 18, 2, 19), fill(14, 14, 15, 39)}},  // 7
    {2, {fill(14, 14, 6, 36), fill(6, 21, 21, 21)}},                        // 8
    {2, {fill(7, 7, 8, 33), fill(8, 23, 19, 19)}},                          // 9: as room 4
    {2, {fill(5, 22, 3, 38), clear(5, 22, 3, 23)}},                         // 10
    {3, {fill(5, 22, 3, 38), clear(5, 22, 3, 31), fill(14, 14, 6, 36)}},    // 11
}};

constexpr std::array<int, 4> door_rows{3, 24, 13, 13};
constexpr std::array<int, 4> door_columns{20, 20, 1, 40};

}  // namespace

void build_room(ScreenMemory& screen, int room, int row_stride) {
  if (room < 1 || room > room_count) return;
  const Room& r = rooms[static_cast<std::size_t>(room - 1)];
  for (int i = 0; i < r.spans; ++i) {
    const Span& s = r.span[static_cast<std::size_t>(i)];
    for (int row = s.top; row <= s.bottom; ++row) {
      for (int column = s.left; column <= s.right; ++column) {
        // The table is 1-based, cell_offset 0-based: row 14, column 6 gives 2 * 5 + 80 * 13 = 1050
        // with a stride of 80.
        const int offset = cell_offset(column - 1, row - 1, row_stride);
        if (s.clear) {
          write_cell_attr_first(screen, offset, empty_char, cleared_attr);
        } else {
          write_cell(screen, offset, wall_char, obstacle_attr);
        }
      }
    }
  }
}

// Rows and columns pair up by index; with a stride of 80 the offsets are 198, 1878, 960 and 1038.
std::array<int, 4> door_offsets(int row_stride) {
  std::array<int, 4> offsets{};
  for (std::size_t i = 0; i < offsets.size(); ++i)
    offsets[i] = cell_offset(door_columns[i] - 1, door_rows[i] - 1, row_stride);
  return offsets;
}

void open_doors(ScreenMemory& screen, int row_stride) {
  for (const int offset : door_offsets(row_stride))
    write_cell(screen, offset, door_char, door_attr);
}

}  // namespace krixi
