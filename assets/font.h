#pragma once
// The PC's 8x8 character font (code page 437), compiled in from assets/font/cp437_8x8.txt.

#include <array>
#include <cstdint>

namespace assets {

// Glyph c occupies bytes c*8 .. c*8+7, top row first; bit 7 is the leftmost pixel.
const std::array<std::uint8_t, 2048>& character_rom();

}  // namespace assets
