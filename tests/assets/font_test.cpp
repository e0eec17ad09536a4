#include "assets/font.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Glyph = std::array<std::uint8_t, 8>;

Glyph glyph(int code) {
  Glyph g{};
  for (int row = 0; row < 8; ++row) g[row] = assets::character_rom()[code * 8 + row];
  return g;
}

// Column `column` of a glyph as a byte, bit 7 = top row.
std::uint8_t column_of(const Glyph& g, int column) {
  std::uint8_t bits = 0;
  for (int row = 0; row < 8; ++row) {
    if (g[row] & (0x80 >> column)) bits = static_cast<std::uint8_t>(bits | (0x80 >> row));
  }
  return bits;
}

TEST(Font, BlankAndBlockGlyphs) {
  const Glyph blank{};
  EXPECT_EQ(glyph(0x00), blank);
  EXPECT_EQ(glyph(0x20), blank);
  EXPECT_EQ(glyph(0xFF), blank);

  const Glyph full{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(glyph(0xDB), full);
  EXPECT_EQ(glyph(0xDC), (Glyph{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(glyph(0xDF), (Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(glyph(0xDD), (Glyph{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}));
  EXPECT_EQ(glyph(0xDE), (Glyph{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}));
}

// Every box-drawing character must meet its neighbours: an arm leaving through an edge has to
// look exactly like the plain line of the same kind there, and an edge without an arm must be
// empty. The plain lines themselves must run edge to edge.
TEST(Font, BoxDrawingJoinsAtCellEdges) {
  enum Line { no, single, dbl };
  struct Box {
    int code;
    Line up, down, left, right;
  };
  const std::vector<Box> boxes = {
      {0xB3, single, single, no, no},
      {0xB4, single, single, single, no},
      {0xB5, single, single, dbl, no},
      {0xB6, dbl, dbl, single, no},
      {0xB7, no, dbl, single, no},
      {0xB8, no, single, dbl, no},
      {0xB9, dbl, dbl, dbl, no},
      {0xBA, dbl, dbl, no, no},
      {0xBB, no, dbl, dbl, no},
      {0xBC, dbl, no, dbl, no},
      {0xBD, dbl, no, single, no},
      {0xBE, single, no, dbl, no},
      {0xBF, no, single, single, no},
      {0xC0, single, no, no, single},
      {0xC1, single, no, single, single},
      {0xC2, no, single, single, single},
      {0xC3, single, single, no, single},
      {0xC4, no, no, single, single},
      {0xC5, single, single, single, single},
      {0xC6, single, single, no, dbl},
      {0xC7, dbl, dbl, no, single},
      {0xC8, dbl, no, no, dbl},
      {0xC9, no, dbl, no, dbl},
      {0xCA, dbl, no, dbl, dbl},
      {0xCB, no, dbl, dbl, dbl},
      {0xCC, dbl, dbl, no, dbl},
      {0xCD, no, no, dbl, dbl},
      {0xCE, dbl, dbl, dbl, dbl},
      {0xCF, single, no, dbl, dbl},
      {0xD0, dbl, no, single, single},
      {0xD1, no, single, dbl, dbl},
      {0xD2, no, dbl, single, single},
      {0xD3, dbl, no, no, single},
      {0xD4, single, no, no, dbl},
      {0xD5, no, single, no, dbl},
      {0xD6, no, dbl, no, single},
      {0xD7, dbl, dbl, single, single},
      {0xD8, single, single, dbl, dbl},
      {0xD9, single, no, single, no},
      {0xDA, no, single, no, single},
  };
  ASSERT_EQ(boxes.size(), 0xDA - 0xB3 + 1u);

  const Glyph horizontal1 = glyph(0xC4), horizontal2 = glyph(0xCD);
  const Glyph vertical1 = glyph(0xB3), vertical2 = glyph(0xBA);
  // The plain lines are uniform along their length, so they tile without gaps.
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(vertical1[row], vertical1[0]);
    EXPECT_EQ(vertical2[row], vertical2[0]);
  }
  EXPECT_EQ(column_of(horizontal1, 0), column_of(horizontal1, 7));
  EXPECT_EQ(column_of(horizontal2, 0), column_of(horizontal2, 7));
  EXPECT_NE(vertical1[0], 0);
  EXPECT_NE(vertical2[0], 0);
  EXPECT_NE(column_of(horizontal1, 0), 0);
  EXPECT_NE(column_of(horizontal2, 0), 0);
  EXPECT_NE(vertical1[0], vertical2[0]);
  EXPECT_NE(column_of(horizontal1, 0), column_of(horizontal2, 0));

  const std::uint8_t vertical_edge[] = {0, vertical1[0], vertical2[0]};
  const std::uint8_t horizontal_edge[] = {0, column_of(horizontal1, 0), column_of(horizontal2, 0)};
  for (const Box& box : boxes) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << box.code);
    const Glyph g = glyph(box.code);
    EXPECT_EQ(g[0], vertical_edge[box.up]);
    EXPECT_EQ(g[7], vertical_edge[box.down]);
    EXPECT_EQ(column_of(g, 0), horizontal_edge[box.left]);
    EXPECT_EQ(column_of(g, 7), horizontal_edge[box.right]);
  }
}

TEST(Font, LettersAndDigitsAreDistinctAndSpaced) {
  std::string chars;
  for (char c = 'A'; c <= 'Z'; ++c) chars += c;
  for (char c = 'a'; c <= 'z'; ++c) chars += c;
  for (char c = '0'; c <= '9'; ++c) chars += c;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const Glyph g = glyph(chars[i]);
    // Column 7 stays empty so that neighbouring characters never touch.
    EXPECT_EQ(column_of(g, 7), 0) << chars[i];
    for (std::size_t j = i + 1; j < chars.size(); ++j) {
      EXPECT_NE(g, glyph(chars[j])) << chars[i] << " and " << chars[j];
    }
  }
}

TEST(Font, GermanLettersDifferFromPlainOnes) {
  const struct {
    int code;
    char plain;
  } german[] = {{0x84, 'a'}, {0x94, 'o'}, {0x81, 'u'}, {0x8E, 'A'},
                {0x99, 'O'}, {0x9A, 'U'}, {0xE1, 'B'}, {0xE1, 's'}};
  for (const auto& letter : german) {
    EXPECT_NE(glyph(letter.code), glyph(letter.plain)) << letter.plain;
    EXPECT_NE(glyph(letter.code), Glyph{}) << letter.plain;
  }
  // The lowercase umlauts carry their dots above the x-height, where the plain letters are empty.
  for (int code : {0x84, 0x94, 0x81}) {
    const Glyph g = glyph(code);
    EXPECT_NE(g[0] | g[1], 0) << code;
  }
  EXPECT_EQ(glyph('a')[0] | glyph('o')[0] | glyph('u')[0], 0);
}

// The capital umlauts are capitals: their body reaches up to the row under the dots,
// where the lowercase ones leave a gap, so that "Ö" and "ö" never look alike.
TEST(Font, CapitalUmlautsStandTallerThanSmallOnes) {
  for (const auto& [capital, small] : {std::pair{0x8E, 0x84}, {0x99, 0x94}, {0x9A, 0x81}}) {
    const Glyph big = glyph(capital);
    EXPECT_NE(big[0], 0) << capital;
    EXPECT_NE(big[1], 0) << capital;
    EXPECT_EQ(glyph(small)[1], 0) << small;
    EXPECT_EQ(column_of(big, 7), 0) << capital;
  }
}

}  // namespace
