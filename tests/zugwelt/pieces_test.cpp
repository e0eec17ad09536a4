#include "zugwelt/pieces.h"

#include <gtest/gtest.h>

namespace zugwelt {
namespace {

bool pixel(const Bitmap& b, int x, int y) {
  if (x < 0 || y < 0 || x >= bitmap_width || y >= bitmap_height) return false;
  return (b[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
}

// A black piece is the outline of its white shape: exactly the shape's pixels that touch a
// pixel outside it.
TEST(ZugweltPieces, BlackPiecesAreTheOutlinesOfTheWhiteOnes) {
  for (int kind = 0; kind < 6; ++kind) {
    const Bitmap& filled = piece_bitmap(2 * kind);
    const Bitmap& outline = piece_bitmap(2 * kind + 1);
    int set = 0, inner = 0;
    for (int y = 0; y < bitmap_height; ++y) {
      for (int x = 0; x < bitmap_width; ++x) {
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) edge = edge || !pixel(filled, x + dx, y + dy);
        const bool expected = pixel(filled, x, y) && edge;
        EXPECT_EQ(pixel(outline, x, y), expected) << "kind " << kind + 1 << " at " << x << "," << y;
        set += pixel(filled, x, y);
        inner += pixel(filled, x, y) && !edge;
      }
    }
    EXPECT_GT(set, 150) << kind + 1;
    EXPECT_GT(inner, 40) << "the outline differs from the filled shape, kind " << kind + 1;
  }
}

TEST(ZugweltPieces, EveryPieceLooksDifferent) {
  for (int a = 0; a < piece_bitmap_count; ++a)
    for (int b = a + 1; b < piece_bitmap_count; ++b)
      EXPECT_NE(piece_bitmap(a), piece_bitmap(b)) << a << " " << b;
}

}  // namespace
}  // namespace zugwelt
