#include "zugwelt/evaluation.h"

#include <algorithm>

namespace zugwelt {

namespace {

// Reads the difference of two wrapping 8-bit sums as a signed value.
int byte_difference(int a, int b) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>((a - b) & 0xFF));
}

// Development points of a piece from its owner's view.
int development(Byte piece) {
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

}  // namespace

void AttackerTable::store(Byte kind, Byte value) {
  auto& places = places_[kind];
  if (places[0] == 0) {
    places[0] = value;
  } else if (places[1] == 0) {
    places[1] = value;
  } else if (kind < king) {
    auto& next = places_[static_cast<std::size_t>(kind + 1)];
    next[1] = next[0];
    next[0] = value;
  }
}

Byte AttackerTable::take() {
  for (std::size_t kind = pawn; kind <= king; ++kind) {
    for (auto& place : places_[kind]) {
      if (place != 0) {
        const Byte value = place;
        place = 0;
        return value;
      }
    }
  }
  return 0;
}

int exchange_gain(int value, AttackerTable attackers, AttackerTable defenders) {
  // Side 0 takes first (the attackers), then the two alternate; every take counts, also one
  // that finds nothing.
  std::array<AttackerTable*, 2> sides = {&attackers, &defenders};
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
    // Step 2: P is the piece that has just captured on the square.
    int p = last;
    const int p_side = side;
    bool settle = take_from(1 - side) == 0;
    if (!settle && c < p) {
      // Step 4: the side of P goes on only while the reply is not cheaper than P.
      for (;;) {
        if (last < p) return std::max(gain, 0);
        if (take_from(p_side) == 0) return std::max(gain, 0);
        p = last;
        if (take_from(1 - side) == 0) break;
      }
    }
    // Step 5.
    if (takes % 2 == 1) c = -c;
    gain += c;
    if (last == 0) return std::max(gain, 0);
    c = p;
  }
}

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
        if (pins > 1 || (dir != offset && dir != -offset)) continue;  // pinned: look behind it
      }
      AttackerTable& table = tables[static_cast<std::size_t>(side_index(colour))];
      ++table.count;
      if constexpr (Fill) {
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

template void Evaluation::count_walk<true>(int, std::array<AttackerTable, 2>&) const;
template void Evaluation::count_walk<false>(int, std::array<AttackerTable, 2>&) const;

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

void Evaluation::find_pins() {
  clear_pins();
  const auto& cells = rules_.cells();
  const RoyalSquares& royal = rules_.royal();
  const std::array<Square, 4> royals = {royal.king[0], royal.king[1], royal.queen[0],
                                        royal.queen[1]};
  for (std::size_t r = 0; r < royals.size(); ++r) {
    const int from = royals[r];
    if (from == 0) continue;
    const Byte royal_piece = cells[static_cast<std::size_t>(from)];
    const bool is_king = r < 2;
    if (kind_of(royal_piece) != (is_king ? king : queen)) continue;
    const Byte colour = colour_of(royal_piece);
    int controlled = -1;  // the queen's side controls its square: not known yet
    for (int d = 0; d < 8; ++d) {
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
        if (remembered != 0) {
          const Byte kind = kind_of(piece);
          const bool line_piece = (kind == bishop && d < 4) || (kind == rook && d >= 4);
          bool pins = line_piece;
          if (kind == queen) {
            if (is_king) {
              pins = true;
            } else {
              if (controlled < 0) {
                std::array<AttackerTable, 2> tables{};
                count_walk<false>(from, tables);
                const auto own = static_cast<std::size_t>(side_index(colour));
                controlled = tables[own].count - tables[1 - own].count - 1 < 0 ? 0 : 1;
              }
              pins = controlled == 0;
            }
          }
          if (pins) add_pin(remembered, offset);
        }
        break;
      }
    }
  }
}

Evaluation::Result Evaluation::run_by_squares(Byte mover, Square target) {
  find_pins();
  Result r;
  const auto& cells = rules_.cells();
  std::array<AttackerTable, 2> tables{};
  for (int s = first_square; s <= last_square; ++s) {
    const Byte piece = cells[static_cast<std::size_t>(s)];
    if (piece == off_board) continue;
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
    const int gain = exchange_gain(value, tables[1 - owner], tables[owner]);
    if (gain != 0) {
      --value;
      if (colour == mover) {
        if (gain >= r.own_threat) {
          r.own_threat = gain;
          if (s == target) r.en_prise = true;
        }
      } else if (gain >= r.threat1) {
        r.threat2 = r.threat1;
        r.threat1 = gain;
      } else if (gain >= r.threat2) {
        r.threat2 = gain;
      }
    }
    r.sums.material += sign * value;
  }
  return r;
}

// The index (0-15) of each direction offset in the direction table, by offset + 21.
constexpr std::array<int, 43> direction_index = [] {
  std::array<int, 43> table{};
  for (int d = 0; d < 16; ++d)
    table[static_cast<std::size_t>(direction_offsets[static_cast<std::size_t>(d)] + 21)] = d;
  return table;
}();

void Evaluation::record(int s, Byte colour, Byte stored_kind, Byte value, int key, Sums& sums) {
  sums.positional += colour == white ? 1 : -1;
  const Byte piece = rules_.cells()[static_cast<std::size_t>(s)];
  if (piece == empty) return;
  Byte& count = arrival_count_[static_cast<std::size_t>(s)];
  if (count == max_arrivals) return;  // cannot happen: fewer pieces bear on one square
  arrivals_[static_cast<std::size_t>(s)][count++] =
      Arrival{static_cast<Byte>(key), static_cast<Byte>(side_index(colour)), stored_kind, value};
}

void Evaluation::cast_rays(Sums& sums) {
  const auto& cells = rules_.cells();
  for (int q = first_square; q <= last_square; ++q) {
    const Byte piece = cells[static_cast<std::size_t>(q)];
    if (piece == empty || piece == off_board) continue;
    const Byte colour = colour_of(piece);
    const Byte kind = kind_of(piece);
    const auto value = static_cast<Byte>(doubled_value[kind]);
    // A piece counts at s = q + k e when seen from s in direction -e.
    const auto key_of = [](int e, int distance) {
      return direction_index[static_cast<std::size_t>(-e + 21)] * 8 + distance;
    };
    if (kind == knight) {
      if (pin_count_[static_cast<std::size_t>(q)] != 0) continue;
      for (int d = 8; d < 16; ++d) {
        const int e = direction_offsets[static_cast<std::size_t>(d)];
        if (cells[static_cast<std::size_t>(q + e)] != off_board)
          record(q + e, colour, knight, value, key_of(e, 1), sums);
      }
      continue;
    }
    if (kind == pawn || kind == king) {
      const int first = kind == king ? 0 : (colour == white ? 0 : 2);
      const int count = kind == king ? 8 : 2;
      for (int d = first; d < first + count; ++d) {
        // White pawns capture along +9 and +11, black ones along -11 and -9.
        const int e = direction_offsets[static_cast<std::size_t>(d)];
        if (kind == pawn && (e > 0) != (colour == white)) continue;
        if (cells[static_cast<std::size_t>(q + e)] == off_board || excluded(q, e)) continue;
        record(q + e, colour, kind, value, key_of(e, 1), sums);
      }
      continue;
    }
    const int first = kind == rook ? 4 : 0;
    const int last = kind == bishop ? 4 : 8;
    for (int d = first; d < last; ++d) {
      const int e = direction_offsets[static_cast<std::size_t>(d)];
      const bool diagonal = d < 4;
      const bool own_excluded = excluded(q, e);
      bool queen_between = kind == queen;
      bool last_step = false;  // a pawn or king between: only the square right behind it
      int t = q;
      for (int distance = 1;; ++distance) {
        t += e;
        const Byte there = cells[static_cast<std::size_t>(t)];
        if (there == off_board) break;
        if (!own_excluded)
          record(t, colour, queen_between ? Byte{queen} : kind, value, key_of(e, distance), sums);
        if (last_step) break;
        if (there == empty) continue;
        // The piece on t now stands between the farther squares and this one.
        if (colour_of(there) != colour) break;
        const Byte between = kind_of(there);
        if (between == queen || (between == bishop && diagonal) || (between == rook && !diagonal)) {
          if (between == queen) queen_between = true;
          continue;
        }
        if (between == pawn && diagonal && (e > 0) == (colour == white)) {
          last_step = true;
          continue;
        }
        if (between == king && excluded(t, e)) {
          last_step = true;
          continue;
        }
        break;
      }
    }
  }
}

Evaluation::Result Evaluation::run(Byte mover, Square target) {
  find_pins();
  Result r;
  arrival_count_.fill(0);
  cast_rays(r.sums);
  const auto& cells = rules_.cells();
  std::array<AttackerTable, 2> tables{};
  for (int s = first_square; s <= last_square; ++s) {
    const Byte piece = cells[static_cast<std::size_t>(s)];
    if (piece == off_board || piece == empty) continue;
    const Byte colour = colour_of(piece);
    const int sign = colour == white ? 1 : -1;
    r.sums.positional += sign * development(piece);
    // Store what bears on s in the order the walk from s would meet it.
    auto& list = arrivals_[static_cast<std::size_t>(s)];
    const int n = arrival_count_[static_cast<std::size_t>(s)];
    for (int i = 1; i < n; ++i) {
      const Arrival a = list[static_cast<std::size_t>(i)];
      int j = i - 1;
      for (; j >= 0 && list[static_cast<std::size_t>(j)].key > a.key; --j)
        list[static_cast<std::size_t>(j + 1)] = list[static_cast<std::size_t>(j)];
      list[static_cast<std::size_t>(j + 1)] = a;
    }
    tables[0].clear();
    tables[1].clear();
    for (int i = 0; i < n; ++i) {
      const Arrival& a = list[static_cast<std::size_t>(i)];
      AttackerTable& table = tables[a.side];
      ++table.count;
      table.store(a.kind, a.value);
    }
    int value = doubled_value[kind_of(piece)];
    const auto owner = static_cast<std::size_t>(side_index(colour));
    const int gain = exchange_gain(value, tables[1 - owner], tables[owner]);
    if (gain != 0) {
      --value;
      if (colour == mover) {
        if (gain >= r.own_threat) {
          r.own_threat = gain;
          if (s == target) r.en_prise = true;
        }
      } else if (gain >= r.threat1) {
        r.threat2 = r.threat1;
        r.threat1 = gain;
      } else if (gain >= r.threat2) {
        r.threat2 = gain;
      }
    }
    r.sums.material += sign * value;
  }
  return r;
}

Sums Evaluation::sums() {
  return run(white, 0).sums;
}

Byte Evaluation::evaluate(Byte mover, Square target, const Sums& start) {
  return score(run(mover, target), mover, start);
}

Byte Evaluation::evaluate_by_squares(Byte mover, Square target, const Sums& start) {
  return score(run_by_squares(mover, target), mover, start);
}

Byte Evaluation::score(Result r, Byte mover, const Sums& start) const {
  if (r.en_prise) {
    r.threat1 = r.threat2;
    r.threat2 = 0;
  }
  const int loss = r.own_threat != 0 ? r.own_threat - 1 : 0;
  const int threat_gain = (r.threat1 != 0 && r.threat2 != 0) ? (r.threat2 - 1) / 2 : 0;
  int x = threat_gain - loss;
  if (mover == black) x = -x;
  x = std::clamp(x + byte_difference(r.sums.material, start.material), -30, 30);
  int y = r.en_prise ? 0 : byte_difference(r.sums.positional, start.positional);
  y = std::clamp(y, -6, 6);
  int w = y + 4 * x;
  if (mover == white) w = -w;
  return static_cast<Byte>(128 + w);
}

}  // namespace zugwelt
