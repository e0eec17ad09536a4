#pragma once
// The rules of zugwelt: the 10x12 mailbox board, piece bytes, move records and their lists,
// move generation, the attack and check tests, making and taking back moves, and the test of
// the player's move. No screen code lives here.

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zugwelt {

using Byte = std::uint8_t;
using Square = std::uint8_t;
using RecordIndex = std::uint16_t;

// Cells of the board.
inline constexpr int board_cells = 120;
inline constexpr Byte off_board = 255;
inline constexpr Square first_square = 21;  // a1
inline constexpr Square last_square = 98;   // h8

// The piece byte.
inline constexpr Byte kind_mask = 0x07;
inline constexpr Byte moved_bit = 0x08;
inline constexpr Byte castled_bit = 0x10;
inline constexpr Byte black_bit = 0x80;
inline constexpr Byte white = 0;
inline constexpr Byte black = black_bit;

enum Kind : Byte { empty = 0, pawn = 1, knight = 2, bishop = 3, rook = 4, queen = 5, king = 6 };

// Move record flags (beside the captured piece's byte in bits 0-3 and 7).
inline constexpr Byte first_move_flag = 16;
inline constexpr Byte promotion_flag = 32;
inline constexpr Byte companion_flag = 64;
inline constexpr Byte flag_bits = first_move_flag | promotion_flag | companion_flag;

inline constexpr std::array<int, 24> direction_offsets = {9,   11,  -11, -9, 10,  -10, 1,   -1,
                                                          -21, -12, 8,   19, 21,  12,  -8,  -19,
                                                          10,  10,  11,  9,  -10, -10, -11, -9};
// By kind index (the kind, but 0 for a black pawn).
inline constexpr std::array<int, 7> first_direction = {20, 16, 8, 0, 4, 0, 0};
inline constexpr std::array<int, 7> direction_count = {4, 4, 8, 4, 4, 8, 8};
inline constexpr std::array<int, 7> piece_value = {0, 1, 3, 3, 5, 9, 10};
inline constexpr std::array<Byte, 8> back_rank = {4, 2, 3, 5, 6, 3, 2, 4};

// The record area: plenty of room, so that no move of any position is ever dropped (a
// dropped king move could fake a mate). The player's list lies far behind the search's
// lists, so that the record of the computer's last move stays readable.
inline constexpr RecordIndex record_area_size = 8192;
inline constexpr RecordIndex player_list_start = 4096;
inline constexpr int max_plies = 10;

constexpr Byte kind_of(Byte piece) {
  return piece & kind_mask;
}
constexpr Byte colour_of(Byte piece) {
  return piece & black_bit;
}
constexpr int side_index(Byte colour) {
  return colour == white ? 0 : 1;
}
constexpr Byte other(Byte colour) {
  return static_cast<Byte>(colour ^ black_bit);
}
constexpr Square square_of(int file, int rank) {
  return static_cast<Square>(10 * (rank + 1) + file);
}
constexpr int file_of(Square s) {
  return s % 10;
}  // 1..8 = a..h
constexpr int rank_of(Square s) {
  return s / 10 - 1;
}  // 1..8

// Board squares as bits 0-63 (a1, b1, ... h8) for the evaluation's sets of squares, both ways
// by table (cells off the board have number 0).
inline constexpr std::array<std::uint8_t, board_cells> square_numbers = [] {
  std::array<std::uint8_t, board_cells> numbers{};
  for (int n = 0; n < 64; ++n)
    numbers[static_cast<std::size_t>(21 + 10 * (n / 8) + n % 8)] = static_cast<std::uint8_t>(n);
  return numbers;
}();
inline constexpr std::array<Square, 64> squares_by_number = [] {
  std::array<Square, 64> squares{};
  for (int n = 0; n < 64; ++n)
    squares[static_cast<std::size_t>(n)] = static_cast<Square>(21 + 10 * (n / 8) + n % 8);
  return squares;
}();
constexpr int square_number(int s) {
  return square_numbers[static_cast<std::size_t>(s)];
}
constexpr Square square_at(int n) {
  return squares_by_number[static_cast<std::size_t>(n)];
}
// Sets of board squares, bit n for square number n.
using Set = std::uint64_t;

constexpr Set bit(int n) {
  return Set{1} << n;
}

// For each line direction (in the order of the direction table) and board square, the squares
// along the direction to the border, and the single next square (none at the border); the
// squares of all four diagonal and all four straight rays; the knight's and king's squares.
struct Lines {
  std::array<std::array<Set, 64>, 8> ray{};
  std::array<std::array<Set, 64>, 8> step{};
  std::array<Set, 64> diagonals{};
  std::array<Set, 64> straights{};
  std::array<Set, 64> knight{};
  std::array<Set, 64> king{};
};

inline constexpr Lines lines = [] {
  Lines l{};
  const auto on_board = [](int t) { return t > 20 && t < 99 && t % 10 != 0 && t % 10 != 9; };
  for (int n = 0; n < 64; ++n) {
    const auto at = static_cast<std::size_t>(n);
    const int s = square_at(n);
    for (int d = 0; d < 8; ++d) {
      const auto dir = static_cast<std::size_t>(d);
      const int e = direction_offsets[dir];
      if (on_board(s + e)) {
        l.step[dir][at] = bit(square_number(s + e));
        l.king[at] |= bit(square_number(s + e));
      }
      for (int t = s + e; on_board(t); t += e) l.ray[dir][at] |= bit(square_number(t));
      (d < 4 ? l.diagonals : l.straights)[at] |= l.ray[dir][at];
    }
    for (int d = 8; d < 16; ++d) {
      const int t = s + direction_offsets[static_cast<std::size_t>(d)];
      if (on_board(t)) l.knight[at] |= bit(square_number(t));
    }
  }
  return l;
}();

inline constexpr Set file_a = 0x0101010101010101u;
inline constexpr Set file_h = 0x8080808080808080u;

// The square of the first of `squares` met along line direction d from a square whose ray
// holds them (the offset's sign tells from which end).
inline int nearest(int d, Set squares) {
  return direction_offsets[static_cast<std::size_t>(d)] > 0 ? std::countr_zero(squares)
                                                            : 63 - std::countl_zero(squares);
}

// The set of squares that holds the pieces of one piece byte's colour and kind.
constexpr int board_index(Byte piece) {
  return (piece >> 4 & 8) | (piece & kind_mask);
}

struct MoveRecord {
  RecordIndex link = 0;  // next record of the list, 0 at the end
  Square from = 0;
  Square to = 0;
  Byte flags = 0;
  Byte score = 0;
};

// For each colour the square of its king and of its queen (0 when not tracked).
struct RoyalSquares {
  std::array<Square, 2> king{};
  std::array<Square, 2> queen{};
  bool operator==(const RoyalSquares&) const = default;
};

// One list of records in the area: head (0 for an empty list) and the first free record
// behind it.
struct MoveList {
  RecordIndex head = 0;
  RecordIndex end = 0;
};

class Rules {
 public:
  Rules();

  // The start position: all cells off the board, then the pieces.
  void set_up();
  // A position from the piece placement, side, castling and en passant fields of a FEN
  // text; pieces off their home squares count as moved. Returns false for a bad text.
  bool set_up(std::string_view fen);

  Byte cell(int index) const { return cells_[static_cast<std::size_t>(index)]; }
  void set_cell(int index, Byte value) { put(index, value); }
  const std::array<Byte, board_cells>& cells() const { return cells_; }
  const RoyalSquares& royal() const { return royal_; }
  void set_royal(const RoyalSquares& r) { royal_ = r; }

  // The squares of the pieces of a colour and kind, of a colour, and of all pieces.
  std::uint64_t pieces(Byte colour, Byte kind) const {
    return boards_[static_cast<std::size_t>(board_index(static_cast<Byte>(colour | kind)))];
  }
  std::uint64_t pieces(Byte colour) const {
    return colours_[static_cast<std::size_t>(side_index(colour))];
  }
  std::uint64_t occupied() const { return colours_[0] | colours_[1]; }

  Byte side_to_move() const { return side_to_move_; }
  void set_side_to_move(Byte colour) { side_to_move_ = colour; }
  bool side_in_check() const { return in_check_; }

  const MoveRecord& last_move() const { return last_move_; }
  void set_last_move(const MoveRecord& r) { last_move_ = r; }

  MoveRecord& record(RecordIndex i) { return area_[i]; }
  const MoveRecord& record(RecordIndex i) const { return area_[i]; }

  // Generates the pseudo-legal moves of the side to move into a list starting at record
  // `start`, after setting the in-check flag of the side to move.
  MoveList generate(RecordIndex start);
  // Only the captures (en passant among them) and the promotions of the side to move, as the
  // full generation makes them; the in-check flag is left alone.
  MoveList generate_captures(RecordIndex start);
  // The other moves of the full generation (to empty squares, pawn steps that do not promote,
  // castling) of the pieces on `from` (all of the side to move by default), after setting the
  // in-check flag of the side to move.
  MoveList generate_quiet(RecordIndex start, Set from = ~Set{0});

  // Is square s attacked by the side opposite to colour c?
  bool attacked(int s, Byte c) const;
  // The pieces of the other side that attack the king of colour c, as a set of squares.
  Set checkers(Byte c) const;
  bool in_check(Byte colour) const {
    return attacked(royal_.king[static_cast<std::size_t>(side_index(colour))], colour);
  }

  // Makes a record (and its companion); returns the royal squares before, which taking it
  // back restores.
  RoyalSquares make(RecordIndex i);
  void take_back(RecordIndex i, const RoyalSquares& before);

  // The player's move test: made (and the last move) if legal; otherwise the position is
  // unchanged. Returns the record that was made, or 0.
  RecordIndex test_player_move(Byte colour, Square from, Square to);
  // Does the side have any legal move at all? (The position is left unchanged.)
  bool has_legal_move(Byte colour, RecordIndex start);

 private:
  // A list being built: its head, its last linked record and the next free record.
  struct Builder {
    RecordIndex head = 0;
    RecordIndex tail = 0;
    RecordIndex next = 0;
  };
  void append(Builder& b, Square from, Square to, Byte flags);
  void append_pair(Builder& b, const MoveRecord& first, const MoveRecord& second);
  void link(Builder& b, RecordIndex i);
  void generate_piece(Builder& b, Square s, Byte piece);
  template <bool CapturesOnly>
  void generate_pawn(Builder& b, Square s, Byte piece);
  void generate_castling(Builder& b, Square s, Byte piece);
  void make_one(const MoveRecord& r);
  // Writes a cell of the board and keeps the sets of squares with it.
  void put(int s, Byte piece) {
    const Byte old = cells_[static_cast<std::size_t>(s)];
    const std::uint64_t bit = std::uint64_t{1} << square_number(s);
    boards_[static_cast<std::size_t>(board_index(old))] ^= bit;
    boards_[static_cast<std::size_t>(board_index(piece))] ^= bit;
    colours_[colour_slot(old)] ^= bit;
    colours_[colour_slot(piece)] ^= bit;
    cells_[static_cast<std::size_t>(s)] = piece;
  }
  // 0 white, 1 black, 2 for an empty cell (a set nobody reads).
  static std::size_t colour_slot(Byte piece) {
    return piece == empty ? 2 : static_cast<std::size_t>(side_index(colour_of(piece)));
  }
  void rebuild_boards();
  void take_back_one(const MoveRecord& r);

  std::array<Byte, board_cells> cells_{};
  std::array<std::uint64_t, 16> boards_{};  // by board_index(); entry 0 collects empty cells
  std::array<std::uint64_t, 3> colours_{};
  RoyalSquares royal_;
  Byte side_to_move_ = white;
  bool in_check_ = false;
  MoveRecord last_move_;
  std::vector<MoveRecord> area_;
};

}  // namespace zugwelt
