#pragma once
// The rules of zugwelt: the 10x12 mailbox board, piece bytes, move records and their lists,
// move generation, the attack and check tests, making and taking back moves, and the test of
// the player's move. No screen code lives here.

#include <array>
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
  void set_cell(int index, Byte value) { cells_[static_cast<std::size_t>(index)] = value; }
  const std::array<Byte, board_cells>& cells() const { return cells_; }
  const RoyalSquares& royal() const { return royal_; }
  void set_royal(const RoyalSquares& r) { royal_ = r; }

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

  // Is square s attacked by the side opposite to colour c?
  bool attacked(int s, Byte c) const;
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
  void generate_pawn(Builder& b, Square s, Byte piece);
  void generate_castling(Builder& b, Square s, Byte piece);
  void make_one(const MoveRecord& r);
  void take_back_one(const MoveRecord& r);

  std::array<Byte, board_cells> cells_{};
  RoyalSquares royal_;
  Byte side_to_move_ = white;
  bool in_check_ = false;
  MoveRecord last_move_;
  std::vector<MoveRecord> area_;
};

}  // namespace zugwelt
