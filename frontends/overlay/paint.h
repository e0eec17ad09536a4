#pragma once
// Drawing the notices and the key overview over a finished picture (RGBA, 640x400 as the
// renderer makes it): in the PC's own font, light grey on a dark box, never into PC memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace overlay {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

// Characters of the PC font in the picture: 8 pixels wide, every line doubled.
inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;

// Where a notice stands: a band across the bottom of a picture of that size.
Box notice_box(int picture_width, int picture_height);
// Where the key overview stands: a box centred on the picture, as large as its lines need.
Box help_box(const std::vector<std::string>& lines, int picture_width, int picture_height);

// Paints the box and `lines` (UTF-8; characters code page 437 lacks show as '?') into
// `rgba`, which is picture_width x picture_height pixels of 4 bytes.
void paint(std::vector<std::uint8_t>& rgba, int picture_width, int picture_height, Box box,
           const std::vector<std::string>& lines, const pc::CharacterRom& font);

}  // namespace overlay
