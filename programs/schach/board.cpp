/*
 * Fills and swaps the chess position, a 10 by 10 array whose outer cells stay off_board while the
 * inner squares hold signed piece codes.
 */
#include "schach/board.h"

namespace schach {

namespace {

// The starting table: ranks 1, 2, 3-6, 7 and 8, files A to H.
constexpr std::array<std::array<Code, 8>, 5> start_table{{
    {rook, knight, bishop, queen, king, bishop, knight, rook},
    {pawn, pawn, pawn, pawn, pawn, pawn, pawn, pawn},
    {empty, empty, empty, empty, empty, empty, empty, empty},
    {-pawn, -pawn, -pawn, -pawn, -pawn, -pawn, -pawn, -pawn},
    {-rook, -knight, -bishop, -queen, -king, -bishop, -knight, -rook},
}};

// Which table row fills each rank 1..8.
constexpr std::array<int, 8> start_row_of_rank{0, 1, 2, 2, 2, 2, 3, 4};

}  // namespace

void Board::clear() {
  // empty is 1, not 0, so the squares need their own pass after the fill.
  cells_.fill(off_board);
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 8; ++x) set(x, y, empty);
}

void Board::load_start(bool player_black) {
  cells_.fill(off_board);
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 8; ++x)
      set(x, y,
          start_table[static_cast<std::size_t>(start_row_of_rank[static_cast<std::size_t>(y - 1)])]
                     [static_cast<std::size_t>(x - 1)]);
  colour_ = 1;
  if (player_black) {
    // Positive codes stay the player's even with black; seen from that side, the king stands on
    // file 4.
    colour_ = -1;
    set(4, 1, king);
    set(5, 1, queen);
    set(4, 8, -king);
    set(5, 8, -queen);
  }
}

void Board::turn() {
  // A copy is needed because writing in place would overwrite squares not yet read. Reading it
  // backwards mirrors both axes: (2, 3) was entry 10 and now receives entry 53, from (7, 6).
  std::array<Code, 64> swap_list{};
  std::size_t n = 0;
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y) {
      const Code c = at(x, y);
      // empty has no side, and -1 is no piece code.
      swap_list[n++] = c == empty ? empty : static_cast<Code>(-c);
    }
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y) set(x, y, swap_list[--n]);
  colour_ = -1;
}

}  // namespace schach
