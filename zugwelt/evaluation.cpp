#include "zugwelt/evaluation.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// The number 0-63 of a board square.
constexpr int square_number(int s) {
  return (s / 10 - 2) * 8 + s % 10 - 1;
}

// Development points by piece byte, from white's view.
constexpr std::array<std::int8_t, 256> development_by_byte = [] {
  std::array<std::int8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const auto piece = static_cast<Byte>(b);
    int points = 0;
    switch (kind_of(piece)) {
      case knight:
      case bishop:
        points = (piece & moved_bit) ? 0 : -2;
        break;
      case rook:
      case queen:
        points = (piece & moved_bit) ? -2 : 0;
        break;
      case king:
        points = (piece & castled_bit) ? 6 : (piece & moved_bit) ? -2 : 0;
        break;
      default:
        break;
    }
    table[static_cast<std::size_t>(b)] =
        static_cast<std::int8_t>(colour_of(piece) == white ? points : -points);
  }
  return table;
}();

}  // namespace

void AttackerTable::put(unsigned place, Byte value) {
  places_[place] = value;
  const auto bit = static_cast<std::uint16_t>(1u << place);
  filled_ = static_cast<std::uint16_t>(value != 0 ? filled_ | bit : filled_ & ~bit);
}

void AttackerTable::store(Byte kind, Byte value) {
  const unsigned first = 2u * kind;
  if (places_[first] == 0) {
    put(first, value);
  } else if (places_[first + 1] == 0) {
    put(first + 1, value);
  } else if (kind < king) {
    const unsigned next = first + 2;
    put(next + 1, places_[next]);
    put(next, value);
  }
}

Byte AttackerTable::take() {
  // Kinds pawn to king only: places 2 to 13.
  const unsigned filled = filled_ & 0x3FFCu;
  if (filled == 0) return 0;
  const auto place = static_cast<unsigned>(std::countr_zero(filled));
  const Byte value = places_[place];
  places_[place] = 0;
  filled_ = static_cast<std::uint16_t>(filled_ & ~(1u << place));
  return value;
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
  // The pieces in square order, and the line pieces of each side, which alone can pin.
  piece_count_ = 0;
  std::array<std::array<Byte, 16>, 2> line_pieces{};
  std::array<int, 2> line_piece_count{};
  for (const Byte s : board_squares) {
    const Byte piece = cells[s];
    if (piece == empty) continue;
    pieces_[static_cast<std::size_t>(piece_count_++)] = s;
    const Byte kind = kind_of(piece);
    if (kind >= bishop && kind <= queen) {
      const auto side = static_cast<std::size_t>(side_index(colour_of(piece)));
      if (line_piece_count[side] < 16)
        line_pieces[side][static_cast<std::size_t>(line_piece_count[side]++)] = s;
    }
  }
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
    // Only the lines on which a fitting piece of the other side stands can hold a pin.
    unsigned lines = 0;
    const auto enemy = static_cast<std::size_t>(1 - side_index(colour));
    const auto& from_lines = line_direction[static_cast<std::size_t>(square_number(from))];
    for (int i = 0; i < line_piece_count[enemy]; ++i) {
      const Byte q = line_pieces[enemy][static_cast<std::size_t>(i)];
      const int d = from_lines[static_cast<std::size_t>(square_number(q))];
      if (d < 0) continue;
      const Byte kind = kind_of(cells[q]);
      if (kind == queen || (kind == bishop) == (d < 4)) lines |= 1u << d;
    }
    int controlled = -1;  // the queen's side controls its square: not known yet
    for (int d = 0; d < 8; ++d) {
      if (!(lines & (1u << d))) continue;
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

// The key of an arrival at s = q + k e, seen from s in direction -e at distance k.
constexpr int arrival_key(int e, int distance) {
  return direction_index[static_cast<std::size_t>(-e + 21)] * 8 + distance;
}

void Evaluation::arrive(int s, int side, Byte stored_kind, Byte value, int key) {
  Byte& count = arrival_count_[static_cast<std::size_t>(s)];
  if (count == max_arrivals) return;  // cannot happen: fewer pieces bear on one square
  arrivals_[static_cast<std::size_t>(s)][count++] =
      static_cast<std::uint32_t>(key) << 24 | static_cast<std::uint32_t>(side) << 16 |
      static_cast<std::uint32_t>(stored_kind) << 8 | value;
  arrived_sides_[static_cast<std::size_t>(s)] |= static_cast<Byte>(1 << side);
}

// Every piece adds one for its side for each square it counts at; what bears on an occupied
// square is also kept there as an arrival.
void Evaluation::cast_rays(Sums& sums) {
  const auto& cells = rules_.cells();
  for (int i = 0; i < piece_count_; ++i) {
    const int q = pieces_[static_cast<std::size_t>(i)];
    const Byte piece = cells[static_cast<std::size_t>(q)];
    const Byte colour = colour_of(piece);
    const int side = side_index(colour);
    const Byte kind = kind_of(piece);
    const auto value = static_cast<Byte>(doubled_value[kind]);
    int reached = 0;
    const auto reach = [&](int t, Byte stored_kind, int key) {
      ++reached;
      if (cells[static_cast<std::size_t>(t)] != empty) arrive(t, side, stored_kind, value, key);
    };
    if (kind == knight) {
      if (pin_count_[static_cast<std::size_t>(q)] != 0) continue;
      for (int d = 8; d < 16; ++d) {
        const int e = direction_offsets[static_cast<std::size_t>(d)];
        if (cells[static_cast<std::size_t>(q + e)] != off_board)
          reach(q + e, knight, arrival_key(e, 1));
      }
    } else if (kind == pawn || kind == king) {
      // White pawns capture along +9 and +11, black ones along -11 and -9.
      const int first = kind == king ? 0 : (colour == white ? 0 : 2);
      const int count = kind == king ? 8 : 2;
      for (int d = first; d < first + count; ++d) {
        const int e = direction_offsets[static_cast<std::size_t>(d)];
        if (cells[static_cast<std::size_t>(q + e)] == off_board || excluded(q, e)) continue;
        reach(q + e, kind, arrival_key(e, 1));
      }
    } else {
      const int first = kind == rook ? 4 : 0;
      const int last = kind == bishop ? 4 : 8;
      for (int d = first; d < last; ++d) {
        const int e = direction_offsets[static_cast<std::size_t>(d)];
        if (excluded(q, e)) continue;  // the walk along it gives nothing
        const bool diagonal = d < 4;
        Byte stored = kind;
        int t = q;
        for (int distance = 1;; ++distance) {
          t += e;
          const Byte there = cells[static_cast<std::size_t>(t)];
          if (there == off_board) break;
          reach(t, stored, arrival_key(e, distance));
          if (there == empty) continue;
          // The piece on t now stands between the farther squares and this one.
          if (colour_of(there) != colour) break;
          const Byte between = kind_of(there);
          if (between == queen || (between == bishop && diagonal) ||
              (between == rook && !diagonal)) {
            if (between == queen) stored = queen;
            continue;
          }
          // A pawn or king between: only the square right behind it.
          const bool last_step = (between == pawn && diagonal && (e > 0) == (colour == white)) ||
                                 (between == king && excluded(t, e));
          if (last_step) {
            t += e;
            if (cells[static_cast<std::size_t>(t)] != off_board)
              reach(t, stored, arrival_key(e, distance + 1));
          }
          break;
        }
      }
    }
    sums.positional += colour == white ? reached : -reached;
  }
}

Evaluation::Result Evaluation::run(Byte mover, Square target) {
  find_pins();
  Result r;
  const auto& cells = rules_.cells();
  for (int i = 0; i < piece_count_; ++i) {
    arrival_count_[pieces_[static_cast<std::size_t>(i)]] = 0;
    arrived_sides_[pieces_[static_cast<std::size_t>(i)]] = 0;
  }
  cast_rays(r.sums);
  en_prise_squares_ = 0;
  std::array<AttackerTable, 2> tables{};
  for (int i = 0; i < piece_count_; ++i) {
    const int s = pieces_[static_cast<std::size_t>(i)];
    const Byte piece = cells[static_cast<std::size_t>(s)];
    const Byte colour = colour_of(piece);
    const int sign = colour == white ? 1 : -1;
    r.sums.positional += development_by_byte[piece];
    int value = doubled_value[kind_of(piece)];
    const auto owner = static_cast<std::size_t>(side_index(colour));
    int gain = 0;
    // Nothing of the other side bears on s: no capture there, no gain.
    if (arrived_sides_[static_cast<std::size_t>(s)] & (1 << (1 - owner))) {
      // Store what bears on s in the order the walk from s would meet it.
      auto& list = arrivals_[static_cast<std::size_t>(s)];
      const int n = arrival_count_[static_cast<std::size_t>(s)];
      for (int k = 1; k < n; ++k) {
        const std::uint32_t a = list[static_cast<std::size_t>(k)];
        int j = k - 1;
        for (; j >= 0 && list[static_cast<std::size_t>(j)] > a; --j)
          list[static_cast<std::size_t>(j + 1)] = list[static_cast<std::size_t>(j)];
        list[static_cast<std::size_t>(j + 1)] = a;
      }
      tables[0].clear();
      tables[1].clear();
      for (int k = 0; k < n; ++k) {
        const std::uint32_t a = list[static_cast<std::size_t>(k)];
        tables[a >> 16 & 0xFF].store(static_cast<Byte>(a >> 8), static_cast<Byte>(a));
      }
      gain = exchange_gain(value, tables[1 - owner], tables[owner]);
    }
    if (gain != 0) {
      --value;
      if (colour == mover) {
        if (gain >= r.own_threat) {
          r.own_threat = gain;
          en_prise_squares_ |= std::uint64_t{1} << square_number(s);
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

void Evaluation::forget() {
  // The entries stay: each still holds the right result for its key, but none is found.
  std::fill(known_hashes_.begin(), known_hashes_.end(), 0);
}

Byte Evaluation::evaluate(Byte mover, Square target, const Sums& start) {
  const auto& cells = rules_.cells();
  const RoyalSquares& royal = rules_.royal();
  Key key;
  std::uint64_t hash = mover;
  for (std::size_t rank = 0; rank < 8; ++rank) {
    std::memcpy(&key.ranks[rank], &cells[10 * rank + 21], 8);
    hash = (hash ^ key.ranks[rank]) * 0x9E3779B97F4A7C15u;
  }
  key.royal_and_mover =
      static_cast<std::uint64_t>(royal.king[0]) | static_cast<std::uint64_t>(royal.king[1]) << 8 |
      static_cast<std::uint64_t>(royal.queen[0]) << 16 |
      static_cast<std::uint64_t>(royal.queen[1]) << 24 | static_cast<std::uint64_t>(mover) << 32;
  hash = (hash ^ key.royal_and_mover) * 0x9E3779B97F4A7C15u;
  const std::size_t slot = (hash >> 40) & (known_positions - 1);
  Known& known = known_[slot];
  if (known_hashes_[slot] != hash || !(known.key == key)) {
    known_hashes_[slot] = hash;
    known.key = key;
    known.result = run(mover, 0);
    known.en_prise_squares = en_prise_squares_;
  }
  Result r = known.result;
  r.en_prise = (known.en_prise_squares >> square_number(target)) & 1;
  return score(r, mover, start);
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
