#pragma once
// The worm game's screen: the two layouts of text screen memory, a cell's offset, and the
// characters and attributes the playfield is made of. What lies in a cell is always found
// by reading its character byte back; there is no other map of the field.

#include <cstdint>

namespace krixi {

struct Layout {
  std::uint16_t segment;
  int width;       // text columns; the game uses columns 1-40 of either
  int row_stride;  // bytes from one row to the next
};

inline constexpr Layout colour_layout{0xB800, 40, 80};
inline constexpr Layout mono_layout{0xB000, 80, 160};

// The BIOS equipment byte: bits 4-5 both set mean a monochrome display.
inline constexpr std::uint16_t equipment_segment = 0;
inline constexpr std::uint16_t equipment_offset = 0x410;
inline constexpr int mono_display_bits = 0x30;

constexpr Layout layout_for(int equipment) {
  return (equipment & mono_display_bits) == mono_display_bits ? mono_layout : colour_layout;
}

// Columns of the field in either layout.
inline constexpr int field_columns = 40;

// The character byte of the 0-based cell (x, y); its attribute follows it.
constexpr int cell_offset(int x, int y, int row_stride) {
  return 2 * x + row_stride * y;
}

// Characters (code page 437) and attributes of the playfield.
inline constexpr int empty_char = 32;
inline constexpr int wall_char = 178;
inline constexpr int wall_colour = 7;
inline constexpr int obstacle_attr = 65;  // blue on red
inline constexpr int cleared_attr = 0;
inline constexpr int door_char = 219;
inline constexpr int door_attr = 0;  // black on black: the door shows as a gap
inline constexpr int head_char = 1;
inline constexpr int head_attr = 12;
inline constexpr int body_char = 15;
inline constexpr int first_body_colour = 9;
inline constexpr int last_body_colour = 15;
inline constexpr int mushroom_char = 6;
inline constexpr int mushroom_attr = 5;
inline constexpr int vanished_attr = 1;  // where the worm disappears into a door

// Byte access to the screen segment of the layout.
class ScreenMemory {
 public:
  virtual ~ScreenMemory() = default;
  virtual int peek(int offset) = 0;
  virtual void poke(int offset, int value) = 0;
};

// The character first, then the attribute.
inline void write_cell(ScreenMemory& screen, int offset, int character, int attribute) {
  screen.poke(offset, character);
  screen.poke(offset + 1, attribute);
}

// The attribute first, then the character: a cell cleared or a head drawn this way never
// shows its new character in the old colour.
inline void write_cell_attr_first(ScreenMemory& screen, int offset, int character, int attribute) {
  screen.poke(offset + 1, attribute);
  screen.poke(offset, character);
}

}  // namespace krixi
