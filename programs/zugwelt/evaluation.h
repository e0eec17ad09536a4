#pragma once
// The static evaluation of zugwelt: pins, square control by the counting walk, the attacker
// tables and the exchange gain on every piece, threats and development, folded into one
// score byte.

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "zugwelt/rules.h"

namespace zugwelt {

// Doubled piece values by kind.
inline constexpr std::array<int, 7> doubled_value = {0, 2, 6, 6, 10, 18, 20};

// The pieces of one colour that bear on a square: a count, and two value places for each
// kind pawn to king.
class AttackerTable {
 public:
  void clear() {
    count = 0;
    places_ = {};
    filled_ = 0;
  }
  // Stores a value under a kind; when both places of the kind are taken it goes to the first
  // place of the next kind, pushing that one's first value to its second place.
  void store(Byte kind, Byte value);
  // Removes and returns the cheapest stored value (cheapest kind first, first place before
  // second), or 0 when the table is empty.
  Byte take();

  int count = 0;

 private:
  void put(unsigned place, Byte value);
  // Place 2 x kind + n holds the kind's place n; bit i of filled_ is set when place i holds a
  // value, so that take() finds the cheapest one at once.
  std::array<Byte, 16> places_{};
  std::uint16_t filled_ = 0;
};

// The values one side can capture with on a square, cheapest first, when no kind holds more
// than two of them and all of one kind have the same value: then they leave an attacker table
// in just this order. Two bits for each kind pawn to king (bits 2 x kind) hold how many.
class Takes {
 public:
  Takes() = default;
  explicit Takes(unsigned counts) : counts_(counts) {}
  Byte take() {
    if (counts_ == 0) return 0;
    const int kind = std::countr_zero(counts_) / 2;
    counts_ -= 1u << (2 * kind);
    return static_cast<Byte>(doubled_value[static_cast<std::size_t>(kind)]);
  }

 private:
  unsigned counts_ = 0;
};

// The gain for the side other than the owner of a piece of doubled value V on a square, when
// the two sides take turns capturing there (0: no capture pays). `attackers` are the other
// side's, `defenders` the owner's.
int exchange_gain(int value, AttackerTable attackers, AttackerTable defenders);
int exchange_gain(int value, Takes attackers, Takes defenders);

struct Sums {
  int positional = 0;  // P
  int material = 0;    // M
  bool operator==(const Sums&) const = default;
};

class Evaluation {
 public:
  explicit Evaluation(const Rules& rules)
      : rules_(rules),
        known_(known_positions),
        known_hashes_(known_positions),
        gains_(std::size_t{1} << remembered_gain_bits) {}

  // The score byte of the position after `mover` moved a piece to `target`, from the view of
  // the side that moves next; `start` holds the sums P0 and M0 of the search's start position.
  // A position met again (the same pieces reached in another move order) is not evaluated
  // afresh: what it is made of is remembered.
  Byte evaluate(Byte mover, Square target, const Sums& start);
  // Forgets the remembered positions (at the start of a search).
  void forget();
  // What the score is made of, before it is folded into a byte.
  struct Result {
    Sums sums;
    int own_threat = 0;  // T_own
    int threat1 = 0;     // T1
    int threat2 = 0;     // T2
    bool en_prise = false;
    bool operator==(const Result&) const = default;
    // Counts the exchange gain on a piece: the mover's own piece raises T_own (true when it
    // did, and the en prise flag if the piece stands on the move's target), the other side's
    // enters the two largest gains T1 and T2.
    bool add_gain(int gain, bool movers_piece, bool on_target);
  };
  Result run(Byte mover, Square target);
  Result run_by_squares(Byte mover, Square target);

  // P and M of the position as it stands.
  Sums sums();
  // The same score, found square by square with the counting walk, step by step;
  // slower. The fast evaluation works with sets of squares instead.
  Byte evaluate_by_squares(Byte mover, Square target, const Sums& start);

  // Fills the tables for square s (white's, then black's); without `fill` only the counts.
  template <bool Fill>
  void count_walk(int s, std::array<AttackerTable, 2>& tables) const;
  void find_pins();
  // The royal pieces in the order white king, black king, white queen, black queen; square 0
  // where a royal square is 0 or no longer holds that piece.
  struct RoyalPiece {
    int square = 0;
    bool is_king = false;
  };
  std::array<RoyalPiece, 4> royal_pieces() const;
  // Does a piece of `kind` of the other side, met along line direction d behind one piece of
  // the royal piece's own side, pin that piece? `controlled` caches the queen's square control
  // (-1: not known yet).
  bool pins(Byte kind, int d, bool royal_is_king, int royal, int& controlled) const;
  int pin_count(int s) const { return pin_count_[static_cast<std::size_t>(s)]; }
  int pin_direction(int s) const { return pin_direction_[static_cast<std::size_t>(s)]; }

 private:
  Byte score(Result r, Byte mover, const Sums& start) const;
  // Where at least one, two and three pieces count, as sets of squares.
  struct Counted {
    std::uint64_t one = 0, two = 0, three = 0;
    void add(std::uint64_t squares) {
      three |= two & squares;
      two |= one & squares;
      one |= squares;
    }
  };
  // What bears on the squares, for one side: for each kind a piece is stored under, where such
  // pieces count.
  struct Bearing {
    std::array<Counted, 7> kinds{};
    std::uint64_t any = 0;    // where at least one piece of the side counts
    std::uint64_t mixed = 0;  // where a bishop or rook counts under the queen's kind
  };
  // Casts the rays of every piece; returns white's count of squares minus black's.
  int cast(std::array<Bearing, 2>& bearing) const;
  // Adds the squares every piece of `Kind` (bishop, rook or queen) of `colour` counts at to
  // `b` (behind a queen of its own under the queen's kind); returns how many squares.
  template <Byte Kind>
  int cast_lines(Byte colour, Bearing& b) const;
  void find_pins_by_sets();
  // The exchange gain on a piece of `kind` with two-bit counts by kind of the pieces bearing
  // on it, as Takes holds them; the gains found are remembered, as few combinations occur.
  int remembered_gain(Byte kind, unsigned attackers, unsigned defenders);
  bool excluded(int square, int direction) const {
    const int pins = pin_count_[static_cast<std::size_t>(square)];
    if (pins == 0) return false;
    const int dir = pin_direction_[static_cast<std::size_t>(square)];
    return pins > 1 || (dir != direction && dir != -direction);
  }
  void add_pin(int square, int direction);
  void clear_pins();

  const Rules& rules_;

  // Remembered positions: the board, the royal squares and the mover make the key; the
  // result holds for any target but for the en prise flag, which is set for a target on one
  // of the squares in `en_prise_squares`.
  struct Key {
    std::array<std::uint64_t, 8> ranks{};
    std::uint64_t royal_and_mover = 0;
    bool operator==(const Key&) const = default;
  };
  struct Known {
    Key key;
    Result result;
    std::uint64_t en_prise_squares = 0;
  };
  static constexpr std::size_t known_positions = 1u << 12;
  std::vector<Known> known_;
  std::vector<std::uint64_t> known_hashes_;  // a small first test before the whole key
  std::uint64_t en_prise_squares_ = 0;       // of the last run()
  // The pins found for the position being evaluated: every pin is recorded, and the
  // squares are also marked for a quick look-up by the counting walk.
  static constexpr int max_pins = 32;
  std::array<Byte, max_pins> pinned_squares_{};
  int pins_ = 0;
  std::array<Byte, board_cells> pin_count_{};
  std::array<int, board_cells> pin_direction_{};

  std::uint64_t pinned_ = 0;  // the pinned squares, as a set
  static constexpr int remembered_gain_bits = 12;
  // Key + 1 above five bits of gain (a gain never exceeds 20, a king); 0 while empty.
  std::vector<std::uint32_t> gains_;
};

}  // namespace zugwelt
