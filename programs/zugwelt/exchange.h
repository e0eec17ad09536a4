#pragma once
// Pieces of the position evaluation that its two ways of counting share: the development
// points of a piece and the exchange of captures on one square.

#include "zugwelt/evaluation.h"

namespace zugwelt {

// Development points of a piece from its owner's view.
inline int development(Byte piece) {
  switch (kind_of(piece)) {
    case knight:
    case bishop:
      return (piece & moved_bit) ? 0 : -2;
    case rook:
    case queen:
      return (piece & moved_bit) ? -2 : 0;
    case king:
      if (piece & castled_bit) return 6;
      return (piece & moved_bit) ? -2 : 0;
    default:
      return 0;
  }
}

template <typename Table>
int exchange(int value, Table attackers, Table defenders) {
  // Side 0 takes first (the attackers), then the two alternate; every take counts, also one
  // that finds nothing.
  std::array<Table*, 2> sides = {&attackers, &defenders};
  int takes = 0;
  int side = 0;
  int last = 0;
  const auto take_from = [&](int s) {
    side = s;
    ++takes;
    last = sides[static_cast<std::size_t>(s)]->take();
    return last;
  };

  int gain = 0;
  int c = value;
  if (take_from(0) == 0) return 0;
  for (;;) {
    // P is the piece that has just captured on the square; the other side replies.
    int p = last;
    const int p_side = side;
    bool settle = take_from(1 - side) == 0;
    if (!settle && c < p) {
      // A reply cheaper than P: the side of P goes on only while the reply is not cheaper than P.
      for (;;) {
        if (last < p) return std::max(gain, 0);
        if (take_from(p_side) == 0) return std::max(gain, 0);
        p = last;
        if (take_from(1 - side) == 0) break;
      }
    }
    // The value taken enters the gain, its sign by which side took it.
    if (takes % 2 == 1) c = -c;
    gain += c;
    if (last == 0) return std::max(gain, 0);
    c = p;
  }
}

}  // namespace zugwelt
