// The pins of a position: pieces that may not leave their line because a king or queen stands
// behind them, found square by square and, faster, with sets of squares.

#include <bit>

#include "zugwelt/evaluation.h"

namespace zugwelt {

namespace {

// The 64 board squares in increasing order.
constexpr std::array<Byte, 64> board_squares = [] {
  std::array<Byte, 64> squares{};
  for (int i = 0; i < 64; ++i)
    squares[static_cast<std::size_t>(i)] = square_of(i % 8 + 1, i / 8 + 1);
  return squares;
}();

// For two board squares (by their number 0-63) on one line, the index 0-7 of the line
// direction from the first to the second; -1 when they are not on one line.
constexpr std::array<std::array<std::int8_t, 64>, 64> line_direction = [] {
  std::array<std::array<std::int8_t, 64>, 64> table{};
  std::array<int, board_cells> number{};
  number.fill(-1);
  for (int i = 0; i < 64; ++i) number[board_squares[static_cast<std::size_t>(i)]] = i;
  for (auto& row : table) row.fill(-1);
  for (int i = 0; i < 64; ++i) {
    for (int d = 0; d < 8; ++d) {
      for (int t = board_squares[static_cast<std::size_t>(i)] +
                   direction_offsets[static_cast<std::size_t>(d)];
           t >= 0 && t < board_cells && number[static_cast<std::size_t>(t)] >= 0;
           t += direction_offsets[static_cast<std::size_t>(d)])
        table[static_cast<std::size_t>(i)]
             [static_cast<std::size_t>(number[static_cast<std::size_t>(t)])] =
                 static_cast<std::int8_t>(d);
    }
  }
  return table;
}();

}  // namespace

void Evaluation::clear_pins() {
  for (int i = 0; i < pins_; ++i) pin_count_[pinned_squares_[static_cast<std::size_t>(i)]] = 0;
  pins_ = 0;
}

void Evaluation::add_pin(int square, int direction) {
  if (pins_ == max_pins) return;  // cannot happen: four royal pieces, eight lines each
  pinned_squares_[static_cast<std::size_t>(pins_++)] = static_cast<Byte>(square);
  pin_count_[static_cast<std::size_t>(square)]++;
  pin_direction_[static_cast<std::size_t>(square)] = direction;
}

std::array<Evaluation::RoyalPiece, 4> Evaluation::royal_pieces() const {
  const RoyalSquares& royal = rules_.royal();
  const std::array<Square, 4> squares = {royal.king[0], royal.king[1], royal.queen[0],
                                         royal.queen[1]};
  std::array<RoyalPiece, 4> pieces{};
  for (std::size_t r = 0; r < squares.size(); ++r) {
    const bool is_king = r < 2;
    const Square s = squares[r];
    if (s != 0 && kind_of(rules_.cell(s)) == (is_king ? king : queen)) pieces[r] = {s, is_king};
  }
  return pieces;
}

bool Evaluation::pins(Byte kind, int d, bool royal_is_king, int royal, int& controlled) const {
  if ((kind == bishop && d < 4) || (kind == rook && d >= 4)) return true;
  if (kind != queen) return false;
  if (royal_is_king) return true;
  // A queen pins to a queen only where the pinned side does not control its queen's square.
  if (controlled < 0) {
    std::array<AttackerTable, 2> tables{};
    count_walk<false>(royal, tables);
    const auto own = static_cast<std::size_t>(side_index(colour_of(rules_.cell(royal))));
    controlled = tables[own].count - tables[1 - own].count - 1 < 0 ? 0 : 1;
  }
  return controlled == 0;
}

void Evaluation::find_pins() {
  clear_pins();
  const auto& cells = rules_.cells();
  // The line pieces of each side, which alone can pin.
  std::array<std::array<Byte, 16>, 2> line_pieces{};
  std::array<int, 2> line_piece_count{};
  for (const Byte s : board_squares) {
    const Byte piece = cells[s];
    if (piece == empty) continue;
    const Byte kind = kind_of(piece);
    if (kind >= bishop && kind <= queen) {
      const auto side = static_cast<std::size_t>(side_index(colour_of(piece)));
      if (line_piece_count[side] < 16)
        line_pieces[side][static_cast<std::size_t>(line_piece_count[side]++)] = s;
    }
  }
  for (const RoyalPiece& royal : royal_pieces()) {
    if (royal.square == 0) continue;
    const int from = royal.square;
    const bool is_king = royal.is_king;
    const Byte colour = colour_of(cells[static_cast<std::size_t>(from)]);
    // Only the lines on which a fitting piece of the other side stands can hold a pin.
    unsigned pin_lines = 0;
    const auto enemy = static_cast<std::size_t>(1 - side_index(colour));
    const auto& from_lines = line_direction[static_cast<std::size_t>(square_number(from))];
    for (int i = 0; i < line_piece_count[enemy]; ++i) {
      const Byte q = line_pieces[enemy][static_cast<std::size_t>(i)];
      const int d = from_lines[static_cast<std::size_t>(square_number(q))];
      if (d < 0) continue;
      const Byte kind = kind_of(cells[q]);
      if (kind == queen || (kind == bishop) == (d < 4)) pin_lines |= 1u << d;
    }
    int controlled = -1;  // the queen's side controls its square: not known yet
    for (int d = 0; d < 8; ++d) {
      if (!(pin_lines & (1u << d))) continue;
      const int offset = direction_offsets[static_cast<std::size_t>(d)];
      int t = from;
      int remembered = 0;
      for (;;) {
        t += offset;
        const Byte piece = cells[static_cast<std::size_t>(t)];
        if (piece == empty) continue;
        if (piece == off_board) break;
        if (colour_of(piece) == colour) {
          if (remembered != 0) break;
          remembered = t;
          continue;
        }
        if (remembered != 0 && pins(kind_of(piece), d, is_king, from, controlled))
          add_pin(remembered, offset);
        break;
      }
    }
  }
}

void Evaluation::find_pins_by_sets() {
  clear_pins();
  pinned_ = 0;
  const auto& cells = rules_.cells();
  const Set occupied = rules_.occupied();
  for (const RoyalPiece& royal : royal_pieces()) {
    if (royal.square == 0) continue;
    const int from = royal.square;
    const bool is_king = royal.is_king;
    const Byte colour = colour_of(cells[static_cast<std::size_t>(from)]);
    const Byte enemy = other(colour);
    const Set own = rules_.pieces(colour);
    const Set enemy_queens = rules_.pieces(enemy, queen);
    const std::array<Set, 2> fitting = {rules_.pieces(enemy, bishop) | enemy_queens,
                                        rules_.pieces(enemy, rook) | enemy_queens};
    const int n = square_number(from);
    // Only a line with a fitting piece of the other side on it can hold a pin.
    const bool diagonal_pinners = (lines.diagonals[static_cast<std::size_t>(n)] & fitting[0]) != 0;
    const bool straight_pinners = (lines.straights[static_cast<std::size_t>(n)] & fitting[1]) != 0;
    if (!diagonal_pinners && !straight_pinners) continue;
    int controlled = -1;  // the queen's side controls its square: not known yet
    for (int d = diagonal_pinners ? 0 : 4; d < (straight_pinners ? 8 : 4); ++d) {
      const Set ray = lines.ray[static_cast<std::size_t>(d)][static_cast<std::size_t>(n)];
      if (!(ray & fitting[d < 4 ? 0 : 1])) continue;
      const int first = nearest(d, ray & occupied);
      if (!(own & bit(first))) continue;
      const Set behind =
          lines.ray[static_cast<std::size_t>(d)][static_cast<std::size_t>(first)] & occupied;
      if (behind == 0) continue;
      const int second = nearest(d, behind);
      if (own & bit(second)) continue;
      if (pins(kind_of(cells[square_at(second)]), d, is_king, from, controlled)) {
        add_pin(square_at(first), direction_offsets[static_cast<std::size_t>(d)]);
        pinned_ |= bit(first);
      }
    }
  }
}

}  // namespace zugwelt
