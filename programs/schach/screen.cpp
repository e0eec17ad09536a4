/*
 * Draws the board, the messages and the thinking mark as 80-column text. A whole board is drawn
 * square by square, each cell by cell, with pieces and colour read from the shared board at that
 * moment, so the board must be changed before a redraw. The remembered state of the mark spares
 * needless writes and must be kept true by whatever else writes to its cells.
 */
#include "schach/screen.h"

#include <array>
#include <cstdlib>

namespace schach {

namespace {

constexpr std::uint8_t blank = 32;
constexpr std::uint8_t full_block = 219;
constexpr std::uint8_t background = 0;  // in the piece table: the square's own character

// The piece in the middle column of its square: top, middle and bottom row.
struct PieceGlyph {
  Code magnitude;
  std::array<std::uint8_t, 3> rows;
};
constexpr std::array<PieceGlyph, 6> piece_glyphs{{
    {pawn, {background, 194, 193}},
    {knight, {background, 187, 202}},
    {bishop, {background, 206, 202}},
    {rook, {background, 203, 202}},
    {queen, {203, 186, 202}},
    {king, {206, 186, 202}},
}};

// Both sides share a glyph, since only the magnitude is compared; null when no piece matches.
const PieceGlyph* glyph_of(Code code) {
  for (const PieceGlyph& g : piece_glyphs)
    if (g.magnitude == std::abs(code)) return &g;
  return nullptr;
}

// Three 80-column rows: the double-lined box around the title.
std::string title_box() {
  std::string box = "╔";
  for (int i = 0; i < 78; ++i) box += "═";
  box += "╗║" + std::string(25, ' ') + "TREVALINK'S COMPUTER-SCHACH" + std::string(26, ' ') + "║╚";
  for (int i = 0; i < 78; ++i) box += "═";
  return box + "╝";
}

constexpr int panel_column = 64;

}  // namespace

void Screen::show_thinking_mark() {
  if (mark_ == Mark::shown) return;
  // show sets the state to unknown for row 1, so the new state must be stored after it.
  show(mark_row, mark_column, "*");
  mark_ = Mark::shown;
}

void Screen::erase_thinking_mark() {
  if (mark_ == Mark::blank) return;
  show(mark_row, mark_column, "  ");
  mark_ = Mark::blank;
}

void Screen::cls() {
  rt_.cls();
  // Unknown makes the next show or erase write for certain.
  mark_ = Mark::unknown;
}

void Screen::print_title_box() {
  rt_.print(title_box());
  mark_ = Mark::unknown;
}

void Screen::draw_cell(int row, int column, std::uint8_t code, bool black_piece) {
  rt_.locate(row, column);
  if (black_piece) rt_.color(0, 7);
  const char ch = static_cast<char>(code);
  rt_.print_(std::string_view(&ch, 1));
  if (black_piece) rt_.color(7, 0);
}

// Square (x, y) covers rows 25-3y to 27-3y and columns 7x-4 to 7x+2; the piece stands in
// the middle column.
void Screen::draw_square(Square s) {
  const bool dark = (s.x + s.y) % 2 != 0;
  // With colour 1, E4 (5 + 4 = 9, odd) gets full blocks and E5 blanks; otherwise the grounds
  // change places.
  const std::uint8_t ground = (dark == (board_.colour() == 1)) ? full_block : blank;
  const Code code = board_.at(s);
  const PieceGlyph* piece = code == off_board || code == empty ? nullptr : glyph_of(code);
  const bool black_piece = code * board_.colour() < 0;
  for (int i = 0; i < 3; ++i) {
    // Rank 8 starts at row 1 and rank 1 at row 22; file A covers columns 3 to 9, its piece in
    // column 6.
    const int row = 25 - 3 * s.y + i;
    for (int column = 7 * s.x - 4; column <= 7 * s.x + 2; ++column) {
      const bool piece_cell = piece != nullptr && column == 7 * s.x - 1 &&
                              piece->rows[static_cast<std::size_t>(i)] != background;
      if (piece_cell) {
        draw_cell(row, column, piece->rows[static_cast<std::size_t>(i)], black_piece);
      } else {
        draw_cell(row, column, ground, false);
      }
    }
  }
}

void Screen::draw_board() {
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 8; ++x) draw_square({x, y});
  for (int i = 1; i <= 8; ++i) {
    // Labels line up with the middle of each square: i = 1 puts '8' at row 2 and 'A' at column 6.
    rt_.locate(3 * i - 1, 1);
    rt_.print_(std::string(1, static_cast<char>('0' + 9 - i)));
    rt_.locate(25, 7 * i - 1);
    rt_.print_(std::string(1, static_cast<char>(64 + i)));
  }
}

void Screen::show_move(Square source, Square target) {
  show(3, panel_column, std::string(1, static_cast<char>('@' + source.x)), source.y, "- ",
       std::string(1, static_cast<char>('@' + target.x)), target.y);
}

void Screen::clear_panel() {
  for (int row = 2; row <= 7; ++row) show(row, panel_column, std::string(16, ' '));
}

void Screen::clear_row1() {
  // Fourteen blanks from column 64 reach column 77, covering both mark cells, so the state is
  // known to be blank.
  show(mark_row, panel_column, std::string(14, ' '));
  mark_ = Mark::blank;
}

}  // namespace schach
