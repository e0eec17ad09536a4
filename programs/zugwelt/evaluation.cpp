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

namespace {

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

}  // namespace

int exchange_gain(int value, AttackerTable attackers, AttackerTable defenders) {
  return exchange(value, attackers, defenders);
}

int exchange_gain(int value, Takes attackers, Takes defenders) {
  return exchange(value, attackers, defenders);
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

bool Evaluation::Result::add_gain(int gain, bool movers_piece, bool on_target) {
  if (movers_piece) {
    if (gain < own_threat) return false;
    own_threat = gain;
    if (on_target) en_prise = true;
    return true;
  }
  if (gain >= threat1) {
    threat2 = threat1;
    threat1 = gain;
  } else if (gain >= threat2) {
    threat2 = gain;
  }
  return false;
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
      r.add_gain(gain, colour == mover, s == target);
    }
    r.sums.material += sign * value;
  }
  return r;
}

namespace {

int count(Set squares) {
  return std::popcount(squares);
}

// On x86-64 the casting of rays also comes in a version for processors with a population count
// instruction, chosen when the program starts; elsewhere the compiler's own count serves.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZUGWELT_COUNTING [[gnu::target_clones("popcnt", "default")]]
#else
#define ZUGWELT_COUNTING
#endif

// The squares along one line through square number n (given by `line`, which leaves n out)
// up to and including the first of `stops` either way: the difference of the stops and the
// piece, taken forwards and with the ranks reversed (this needs a line with one square a rank).
Set line_reach(int n, Set line, Set stops) {
  Set forward = stops & line;
  Set reverse = __builtin_bswap64(forward);
  forward -= bit(n);
  reverse -= __builtin_bswap64(bit(n));
  forward ^= __builtin_bswap64(reverse);
  return forward & line;
}

// Along a rank: for each file and each set of stops on the rank, the squares reached.
constexpr std::array<std::array<std::uint8_t, 256>, 8> rank_reach = [] {
  std::array<std::array<std::uint8_t, 256>, 8> table{};
  for (int file = 0; file < 8; ++file) {
    for (int stops = 0; stops < 256; ++stops) {
      int reached = 0;
      for (int f = file + 1; f < 8; ++f) {
        reached |= 1 << f;
        if (stops & (1 << f)) break;
      }
      for (int f = file - 1; f >= 0; --f) {
        reached |= 1 << f;
        if (stops & (1 << f)) break;
      }
      table[static_cast<std::size_t>(file)][static_cast<std::size_t>(stops)] =
          static_cast<std::uint8_t>(reached);
    }
  }
  return table;
}();

Set rank_squares(int n, Set stops) {
  const int shift = n & ~7;
  return Set{rank_reach[static_cast<std::size_t>(n & 7)]
                       [static_cast<std::size_t>((stops >> shift) & 0xFF)]}
         << shift;
}

}  // namespace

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

template <Byte Kind>
ZUGWELT_COUNTING int Evaluation::cast_lines(Byte colour, Bearing& b) const {
  constexpr int first = Kind == rook ? 4 : 0;
  constexpr int last = Kind == bishop ? 4 : 8;
  const Set occupied = rules_.occupied();
  const Set queens = rules_.pieces(colour, queen);
  const std::array<Set, 2> blocking = {occupied & ~(rules_.pieces(colour, bishop) | queens),
                                       occupied & ~(rules_.pieces(colour, rook) | queens)};
  const Set own_pawns = rules_.pieces(colour, pawn);
  const Set own_king = rules_.pieces(colour, king);
  Counted counted = b.kinds[Kind];
  int reached = 0;
  for (Set l = rules_.pieces(colour, Kind); l != 0; l &= l - 1) {
    const int n = std::countr_zero(l);
    const auto at_n = static_cast<std::size_t>(n);
    const bool pinned = (pinned_ & bit(n)) != 0;
    Set all = 0;  // the piece's squares along all its lines, which never overlap
    // All lines at once, when the piece is not pinned, passes no queen of its own and meets no
    // pinned king of its own; one square beyond its own pawns that capture along the line.
    if constexpr (Kind != rook) {
      all |= line_reach(n, lines.ray[0][at_n] | lines.ray[3][at_n], blocking[0]) |
             line_reach(n, lines.ray[1][at_n] | lines.ray[2][at_n], blocking[0]);
    }
    if constexpr (Kind != bishop) {
      all |= line_reach(n, lines.ray[4][at_n] | lines.ray[5][at_n], blocking[1]) |
             rank_squares(n, blocking[1]);
    }
    const Set passed_queens = Kind == queen ? Set{0} : all & queens;
    if (!pinned && passed_queens == 0 && !(all & own_king & pinned_)) {
      if constexpr (Kind != rook) {
        const Set capturing = all & own_pawns;
        if (colour == white) {
          all |= ((capturing & lines.ray[0][at_n] & ~file_a) << 7) |
                 ((capturing & lines.ray[1][at_n] & ~file_h) << 9);
        } else {
          all |= ((capturing & lines.ray[2][at_n] & ~file_a) >> 9) |
                 ((capturing & lines.ray[3][at_n] & ~file_h) >> 7);
        }
      }
      counted.add(all);
      reached += count(all);
      continue;
    }
    all = 0;
    for (int d = first; d < last; ++d) {
      const int e = direction_offsets[static_cast<std::size_t>(d)];
      if (pinned && excluded(square_at(n), e)) continue;  // the walk along it gives nothing
      const Set ray = lines.ray[static_cast<std::size_t>(d)][static_cast<std::size_t>(n)];
      Set squares = ray;
      const Set stops = ray & blocking[d < 4 ? 0 : 1];
      if (stops != 0) {
        const int at = nearest(d, stops);
        squares = ray & ~lines.ray[static_cast<std::size_t>(d)][static_cast<std::size_t>(at)];
        // One square beyond its own pawn capturing along the line, or its own king pinned
        // across it.
        const bool beyond = (d < 4 && (e > 0) == (colour == white) && (own_pawns & bit(at))) ||
                            ((own_king & bit(at)) && excluded(square_at(at), e));
        if (beyond)
          squares |= lines.step[static_cast<std::size_t>(d)][static_cast<std::size_t>(at)];
      }
      // Behind a queen of its own side a bishop or rook counts under the queen's kind.
      if constexpr (Kind != queen) {
        const Set queens_passed = squares & queens;
        if (queens_passed != 0) {
          const Set behind =
              squares & lines.ray[static_cast<std::size_t>(d)]
                                 [static_cast<std::size_t>(nearest(d, queens_passed))];
          b.kinds[queen].add(behind);
          b.mixed |= behind;
          reached += count(behind);
          squares &= ~behind;
        }
      }
      all |= squares;
    }
    counted.add(all);
    reached += count(all);
  }
  b.kinds[Kind] = counted;
  return reached;
}

// The squares every piece counts at, from the piece's side: along a line it passes the pieces
// of its own side that count there too (bishops and queens on a diagonal, rooks and queens on a
// file or rank), reaches the first other piece, and one square beyond it if that piece is its
// own pawn capturing along the line or its own king pinned across it.
ZUGWELT_COUNTING int Evaluation::cast(std::array<Bearing, 2>& bearing) const {
  int control = 0;
  for (int side = 0; side < 2; ++side) {
    const Byte colour = side == 0 ? white : black;
    Bearing& b = bearing[static_cast<std::size_t>(side)];
    int reached = 0;
    const auto reach = [&](Byte kind, Set squares) {
      b.kinds[kind].add(squares);
      reached += count(squares);
    };

    const Set pawns = rules_.pieces(colour, pawn);
    const Set free_pawns = pawns & ~pinned_;
    if (colour == white) {
      reach(pawn, (free_pawns & ~file_a) << 7);
      reach(pawn, (free_pawns & ~file_h) << 9);
    } else {
      reach(pawn, (free_pawns & ~file_a) >> 9);
      reach(pawn, (free_pawns & ~file_h) >> 7);
    }
    for (Set p = pawns & pinned_; p != 0; p &= p - 1) {
      const int n = std::countr_zero(p);
      const int first = colour == white ? 0 : 2;
      for (int d = first; d < first + 2; ++d)
        if (!excluded(square_at(n), direction_offsets[static_cast<std::size_t>(d)]))
          reach(pawn, lines.step[static_cast<std::size_t>(d)][static_cast<std::size_t>(n)]);
    }

    for (Set k = rules_.pieces(colour, knight) & ~pinned_; k != 0; k &= k - 1)
      reach(knight, lines.knight[static_cast<std::size_t>(std::countr_zero(k))]);

    for (Set k = rules_.pieces(colour, king); k != 0; k &= k - 1) {
      const int n = std::countr_zero(k);
      Set squares = lines.king[static_cast<std::size_t>(n)];
      if (pinned_ & bit(n)) {
        squares = 0;
        for (int d = 0; d < 8; ++d)
          if (!excluded(square_at(n), direction_offsets[static_cast<std::size_t>(d)]))
            squares |= lines.step[static_cast<std::size_t>(d)][static_cast<std::size_t>(n)];
      }
      reach(king, squares);
    }

    reached +=
        cast_lines<bishop>(colour, b) + cast_lines<rook>(colour, b) + cast_lines<queen>(colour, b);
    for (const Counted& c : b.kinds) b.any |= c.one;
    control += side == 0 ? reached : -reached;
  }
  return control;
}

ZUGWELT_COUNTING Evaluation::Result Evaluation::run(Byte mover, Square target) {
  find_pins_by_sets();
  Result r;
  const auto& cells = rules_.cells();
  std::array<Bearing, 2> bearing{};
  r.sums.positional = cast(bearing);
  // Where a kind has three pieces, or a bishop or rook counts under the queen's kind, the
  // order in which the walk meets them matters: those squares are walked.
  Set walked = 0;
  for (const Bearing& b : bearing) {
    walked |= b.mixed;
    for (const Counted& c : b.kinds) walked |= c.three;
  }
  // Development of every piece, and the material before the exchanges lower it.
  // (Pawns have no development points.)
  const Set pawns = rules_.pieces(white, pawn) | rules_.pieces(black, pawn);
  for (Set o = rules_.occupied() & ~pawns; o != 0; o &= o - 1)
    r.sums.positional += development_by_byte[cells[square_at(std::countr_zero(o))]];
  for (Byte kind = pawn; kind <= king; ++kind)
    r.sums.material += doubled_value[kind] *
                       (count(rules_.pieces(white, kind)) - count(rules_.pieces(black, kind)));
  // The exchange on every piece the other side bears on, in square order.
  en_prise_squares_ = 0;
  const Set targets =
      (rules_.pieces(white) & bearing[1].any) | (rules_.pieces(black) & bearing[0].any);
  for (Set o = targets; o != 0; o &= o - 1) {
    const int n = std::countr_zero(o);
    const int s = square_at(n);
    const Byte piece = cells[static_cast<std::size_t>(s)];
    const Byte colour = colour_of(piece);
    const int value = doubled_value[kind_of(piece)];
    const auto owner = static_cast<std::size_t>(side_index(colour));
    int gain;
    if (!(bearing[owner].any & bit(n))) {
      gain = value;  // nothing of the owner's bears on it: the first capture wins the piece
    } else if (walked & bit(n)) {
      std::array<AttackerTable, 2> tables{};
      count_walk<true>(s, tables);
      gain = exchange_gain(value, tables[1 - owner], tables[owner]);
    } else {
      // How many pieces of each kind bear on s, two bits a kind.
      const auto counts = [n](const Bearing& b) {
        const auto of = [&](Byte kind) {
          const Counted& c = b.kinds[kind];
          return static_cast<unsigned>(((c.one >> n) & 1) + ((c.two >> n) & 1)) << (2 * kind);
        };
        return of(pawn) | of(knight) | of(bishop) | of(rook) | of(queen) | of(king);
      };
      const std::array<unsigned, 2> side_counts = {counts(bearing[0]), counts(bearing[1])};
      gain = remembered_gain(kind_of(piece), side_counts[1 - owner], side_counts[owner]);
    }
    if (gain == 0) continue;
    r.sums.material -= colour == white ? 1 : -1;
    if (r.add_gain(gain, colour == mover, s == target)) en_prise_squares_ |= bit(n);
  }
  return r;
}

int Evaluation::remembered_gain(Byte kind, unsigned attackers, unsigned defenders) {
  // Kinds 1-6 and twelve bits of counts for either side (bits 2-13) make the key.
  const std::uint32_t key = (kind << 24 | (attackers >> 2) << 12 | defenders >> 2) + 1;
  std::uint32_t& entry = gains_[(key * 2654435761u) >> (32 - remembered_gain_bits)];
  if (entry >> 5 != key) {
    const int gain = exchange_gain(doubled_value[kind], Takes(attackers), Takes(defenders));
    entry = key << 5 | static_cast<std::uint32_t>(gain);
  }
  return static_cast<int>(entry & 31);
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
