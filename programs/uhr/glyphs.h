/*
 * Holds the fixed data for drawing the time in large digits: the shape of each digit, its size and
 * the screen column of each place in the time text. The shapes are plain text, so the stroke mark
 * has to be swapped for the block character before printing. They are looked up by digit value,
 * then by line from the top.
 */
#pragma once
// The clock's digit shapes: 15 lines of 10 characters per digit; '#' stands for the shaded
// block (character 177), the rest are blanks.

#include <array>
#include <string_view>

namespace uhr {

// Sizes the inner arrays; a digit given fewer strings would still compile, with empty ones at its
// end.
inline constexpr int glyph_lines = 15;
// The blanks count too: a digit starting at column 69 ends at column 78, inside the 80 columns.
inline constexpr int glyph_width = 10;
inline constexpr char glyph_stroke = '#';
// Unsigned because 177 does not fit a signed char.
inline constexpr unsigned char stroke_char = 177;

// The screen column of each of the 8 characters of "HH:MM:SS" (the colons' entries unused).
inline constexpr std::array<int, 8> digit_column_table = {1, 12, 1, 28, 41, 1, 57, 69};

// The blanks are printed as well, which erases the digit shown before: going from 8 to 1 clears
// the sides of the 8. Each string must therefore keep its full width.
inline constexpr std::array<std::array<std::string_view, glyph_lines>, 10> digit_glyph_table = {{
    {"          ", "          ", "   ####   ", " ##    ## ", "##      ##", "##      ##",
     "##      ##", "##      ##", "##      ##", "##      ##", "##      ##", "##      ##",
     " ##    ## ", "   ####   ", "          "},
    {"          ", "          ", "     #    ", "    ##    ", "   ###    ", "  ####    ",
     " ## ##    ", "    ##    ", "    ##    ", "    ##    ", "    ##    ", "    ##    ",
     "    ##    ", "##########", "          "},
    {"          ", "          ", "   ####   ", "  ##  ##  ", " ##    ## ", "       ## ",
     "       ## ", "      ##  ", "    ##    ", "  ##      ", " ##       ", "##        ",
     "##        ", "##########", "          "},
    {"          ", "          ", "   ####   ", " ##    ## ", "##      ##", "        ##",
     "        ##", "    ##### ", "    ##### ", "        ##", "        ##", "##      ##",
     " ##    ## ", "   ####   ", "          "},
    {"          ", "          ", "##        ", "##        ", "##        ", "##        ",
     "##        ", "##   ##   ", "##   ##   ", "##########", "     ##   ", "     ##   ",
     "     ##   ", "     ##   ", "          "},
    {"          ", "          ", "##########", "##        ", "##        ", "##        ",
     "##        ", "#######   ", "      ##  ", "       ## ", "        ##", "       ## ",
     " ##   ##  ", "  #####   ", "          "},
    {"          ", "          ", "   #####  ", " ##       ", "##        ", "##        ",
     "##        ", "######    ", "########  ", "##     ## ", "##      ##", "##      ##",
     " ##    ## ", "   ####   ", "          "},
    {"          ", "          ", "##########", "        ##", "        ##", "        ##",
     "        ##", "       ## ", "      ##  ", "   ###### ", "    ##    ", "   ##     ",
     "  ##      ", " ##       ", "          "},
    {"          ", "          ", " ######## ", "##      ##", "##      ##", "##      ##",
     "##      ##", "##      ##", " ######## ", "##      ##", "##      ##", "##      ##",
     "##      ##", " ######## ", "          "},
    {"          ", "          ", " ######## ", "##      ##", "##      ##", "##      ##",
     "##      ##", " #########", "        ##", "        ##", "        ##", "        ##",
     "        ##", " ######## ", "          "},
}};

}  // namespace uhr
