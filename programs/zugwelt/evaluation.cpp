// The evaluation by sets of squares: the rays every piece casts, the exchanges they make
// possible, and the score, with a table of positions already evaluated.

#include <algorithm>
#include <bit>
#include <cstring>

#include "zugwelt/exchange.h"

namespace zugwelt {

namespace {

// Reads the difference of two wrapping 8-bit sums as a signed value.
int byte_difference(int a, int b) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>((a - b) & 0xFF));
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
