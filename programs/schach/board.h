#pragma once
// The position of the chess program: 8 by 8 squares inside a ring of 0-cells, the piece
// codes (their magnitude is the material value), the starting table and the colour flag.

#include <array>
#include <cstdint>

namespace schach {

using Code = std::int16_t;

// Piece codes: positive for the player's pieces, negative for the computer's.
inline constexpr Code off_board = 0;
inline constexpr Code empty = 1;
inline constexpr Code pawn = 2;
inline constexpr Code knight = 4;
inline constexpr Code bishop = 5;
inline constexpr Code rook = 7;
inline constexpr Code queen = 9;
inline constexpr Code king = 99;

// A square by file x (1..8 = A..H) and rank y (1..8, rank 1 at the bottom); 0 and 9 are
// the border.
struct Square {
  int x = 0;
  int y = 0;
  friend bool operator==(const Square&, const Square&) = default;
};

class Board {
 public:
  Board() { cells_.fill(off_board); }

  Code at(int x, int y) const { return cells_[index(x, y)]; }
  Code at(Square s) const { return at(s.x, s.y); }
  void set(int x, int y, Code code) { cells_[index(x, y)] = code; }
  void set(Square s, Code code) { set(s.x, s.y, code); }

  // Empties the 8 by 8 squares; the border stays 0.
  void clear();

  // Loads the starting table; for a player with black, king and queen change places on
  // both back ranks. Also resets the colour flag.
  void load_start(bool player_black);

  // The side swap: square (x, y) gets the sign-changed code of (9-x, 9-y).
  void turn();

  // +1 while the player's pieces are white, -1 otherwise; only the drawing reads it.
  int colour() const { return colour_; }

 private:
  static constexpr int side = 10;  // squares 1..8 and one border cell on each side
  static constexpr std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y * side + x);
  }

  std::array<Code, side * side> cells_{};
  int colour_ = 1;
};

}  // namespace schach
