// The evaluation square by square: each square's attackers found by walking out from it.
// Slower than the evaluation by sets of squares, and it finds the same score.

#include "zugwelt/exchange.h"

namespace zugwelt {

// Scores a position by visiting each board square and walking outward to the pieces that bear on
// it. The numbers found feed the positional sum, and on occupied squares the stored attackers and
// defenders also settle an exchange that adjusts the material. The pins must be found before the
// squares are visited, because the walk reads them to leave out pieces that cannot move there.
template <bool Fill>
void Evaluation::count_walk(int s, std::array<AttackerTable, 2>& tables) const {
  const auto& cells = rules_.cells();
  for (int d = 0; d < 8; ++d) {
    const int offset = direction_offsets[static_cast<std::size_t>(d)];
    const bool diagonal = d < 4;
    int t = s;
    Byte first_colour = 0;
    bool met = false;
    bool queen_met = false;
    for (int distance = 1;; ++distance) {
      t += offset;
      const Byte piece = cells[static_cast<std::size_t>(t)];
      if (piece == empty) continue;
      if (piece == off_board) break;
      const Byte colour = colour_of(piece);
      // Pieces of one colour lined up behind each other all count; the first of the other colour
      // closes the line.
      if (met && colour != first_colour) break;
      met = true;
      first_colour = colour;
      const Byte kind = kind_of(piece);
      bool fits;
      switch (kind) {
        case queen:
          fits = true;
          break;
        case king:
          fits = distance == 1;
          break;
        case bishop:
          fits = diagonal;
          break;
        case rook:
          fits = !diagonal;
          break;
        case pawn:
          // A black pawn captures towards lower squares, so it must stand above s, where the
          // offset is positive.
          fits = diagonal && distance == 1 && ((colour == black) == (offset > 0));
          break;
        default:
          fits = false;
          break;
      }
      if (!fits) break;
      if (kind == queen) queen_met = true;
      const int pins = pin_count_[static_cast<std::size_t>(t)];
      if (pins != 0) {
        const int dir = pin_direction_[static_cast<std::size_t>(t)];
        // Pinned once, a piece still counts along its pin line, in either direction; pinned twice,
        // nowhere.
        if (pins > 1 || (dir != offset && dir != -offset)) continue;  // pinned: look behind it
      }
      AttackerTable& table = tables[static_cast<std::size_t>(side_index(colour))];
      ++table.count;
      if constexpr (Fill) {
        // A piece behind a queen can capture only after her, so it is filed in the queen's places
        // but keeps its own value: take() empties lower places first.
        table.store(queen_met ? Byte{queen} : kind, static_cast<Byte>(doubled_value[kind]));
      }
      if (kind == king) break;
    }
  }
  for (int d = 8; d < 16; ++d) {
    const int t = s + direction_offsets[static_cast<std::size_t>(d)];
    const Byte piece = cells[static_cast<std::size_t>(t)];
    if (piece == off_board || kind_of(piece) != knight) continue;
    if (pin_count_[static_cast<std::size_t>(t)] != 0) continue;  // a pinned knight bears on nothing
    AttackerTable& table = tables[static_cast<std::size_t>(side_index(colour_of(piece)))];
    ++table.count;
    if constexpr (Fill) table.store(knight, static_cast<Byte>(doubled_value[knight]));
  }
}

// The body is visible only here, so both forms are instantiated; pins.cpp calls count_walk<false>
// and would not link without it.
template void Evaluation::count_walk<true>(int, std::array<AttackerTable, 2>&) const;
template void Evaluation::count_walk<false>(int, std::array<AttackerTable, 2>&) const;

Evaluation::Result Evaluation::run_by_squares(Byte mover, Square target) {
  find_pins();
  Result r;
  const auto& cells = rules_.cells();
  std::array<AttackerTable, 2> tables{};
  for (int s = first_square; s <= last_square; ++s) {
    const Byte piece = cells[static_cast<std::size_t>(s)];
    if (piece == off_board) continue;
    // The walk only adds, so counts from the previous square must go.
    tables[0].clear();
    tables[1].clear();
    if (piece == empty) {
      count_walk<false>(s, tables);
      r.sums.positional += tables[0].count - tables[1].count;
      continue;
    }
    const Byte colour = colour_of(piece);
    const int sign = colour == white ? 1 : -1;
    r.sums.positional += sign * development(piece);
    count_walk<true>(s, tables);
    r.sums.positional += tables[0].count - tables[1].count;
    int value = doubled_value[kind_of(piece)];
    const auto owner = static_cast<std::size_t>(side_index(colour));
    // The tables are passed by value, so the exchange uses up copies. A piece of value 6 with one
    // attacker and no defender gives a gain of 6.
    const int gain = exchange_gain(value, tables[1 - owner], tables[owner]);
    if (gain != 0) {
      // The gain is never negative, so any nonzero one means the piece can be won; it then counts
      // one less, 5 instead of 6.
      --value;
      r.add_gain(gain, colour == mover, s == target);
    }
    r.sums.material += sign * value;
  }
  return r;
}

Byte Evaluation::evaluate_by_squares(Byte mover, Square target, const Sums& start) {
  return score(run_by_squares(mover, target), mover, start);
}

}  // namespace zugwelt
