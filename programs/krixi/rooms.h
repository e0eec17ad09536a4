#pragma once
// The eleven rooms, the doors and the border's last cell, written straight into screen
// memory by offset so that they look the same on both layouts.

#include <array>

#include "krixi/screen.h"

namespace krixi {

inline constexpr int room_count = 11;

// Writes the obstacles of room 1-11 (rooms outside that range have none).
void build_room(ScreenMemory& screen, int room, int row_stride);

// The four doors: row 3 and row 24 at column 20, row 13 at columns 1 and 40.
std::array<int, 4> door_offsets(int row_stride);
void open_doors(ScreenMemory& screen, int row_stride);

// The bottom-right cell of the border (row 24, column 40), written directly so that
// nothing is printed into the last column.
constexpr int border_corner_offset(int row_stride) {
  return cell_offset(field_columns - 1, 23, row_stride);
}

}  // namespace krixi
