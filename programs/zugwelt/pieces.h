#pragma once
// The piece pictures of zugwelt: twelve bitmaps of 40 by 24 pixels, one bit a pixel, five
// bytes a row, the leftmost pixel in the highest bit.

#include <array>
#include <cstdint>

namespace zugwelt {

inline constexpr int bitmap_width = 40;
inline constexpr int bitmap_height = 24;
inline constexpr int bitmap_row_bytes = 5;
inline constexpr int piece_bitmap_count = 12;

using Bitmap = std::array<std::array<std::uint8_t, bitmap_row_bytes>, bitmap_height>;

// The bitmap of a piece: index = 2 x (kind - 1), plus 1 for black. White pieces are filled
// shapes, black ones the outlines of the same shapes.
const Bitmap& piece_bitmap(int index);

}  // namespace zugwelt
