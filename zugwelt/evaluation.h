#pragma once
// The static evaluation of zugwelt: pins, square control by the counting walk, the attacker
// tables and the exchange gain on every piece, threats and development, folded into one
// score byte.

#include <array>
#include <cstdint>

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
  }
  // Stores a value under a kind; when both places of the kind are taken it goes to the first
  // place of the next kind, pushing that one's first value to its second place.
  void store(Byte kind, Byte value);
  // Removes and returns the cheapest stored value (cheapest kind first, first place before
  // second), or 0 when the table is empty.
  Byte take();

  int count = 0;

 private:
  std::array<std::array<Byte, 2>, 7> places_{};
};

// The gain for the side other than the owner of a piece of doubled value V on a square, when
// the two sides take turns capturing there (0: no capture pays). `attackers` are the other
// side's, `defenders` the owner's.
int exchange_gain(int value, AttackerTable attackers, AttackerTable defenders);

struct Sums {
  int positional = 0;  // P
  int material = 0;    // M
  bool operator==(const Sums&) const = default;
};

class Evaluation {
 public:
  explicit Evaluation(const Rules& rules) : rules_(rules) {}

  // The score byte of the position after `mover` moved a piece to `target`, from the view of
  // the side that moves next; `start` holds the sums P0 and M0 of the search's start position.
  Byte evaluate(Byte mover, Square target, const Sums& start);
  // What the score is made of, before it is folded into a byte.
  struct Result {
    Sums sums;
    int own_threat = 0;  // T_own
    int threat1 = 0;     // T1
    int threat2 = 0;     // T2
    bool en_prise = false;
    bool operator==(const Result&) const = default;
  };
  Result run(Byte mover, Square target);
  Result run_by_squares(Byte mover, Square target);

  // P and M of the position as it stands.
  Sums sums();
  // The same score, found square by square with the counting walk, as the evaluation is
  // stated; slower. The fast evaluation casts the rays from the pieces instead.
  Byte evaluate_by_squares(Byte mover, Square target, const Sums& start);

  // Fills the tables for square s (white's, then black's); without `fill` only the counts.
  template <bool Fill>
  void count_walk(int s, std::array<AttackerTable, 2>& tables) const;
  void find_pins();
  int pin_count(int s) const { return pin_count_[static_cast<std::size_t>(s)]; }
  int pin_direction(int s) const { return pin_direction_[static_cast<std::size_t>(s)]; }

 private:
  Byte score(Result r, Byte mover, const Sums& start) const;
  // The rays of every piece: the squares it counts at, with the order of arrival that the
  // counting walk from each square would give.
  void cast_rays(Sums& sums);
  void record(int s, Byte colour, Byte stored_kind, Byte value, int key, Sums& sums);
  bool excluded(int square, int direction) const {
    const int pins = pin_count_[static_cast<std::size_t>(square)];
    if (pins == 0) return false;
    const int dir = pin_direction_[static_cast<std::size_t>(square)];
    return pins > 1 || (dir != direction && dir != -direction);
  }
  void add_pin(int square, int direction);
  void clear_pins();

  const Rules& rules_;
  // The pins found for the position being evaluated: every pin is recorded, and the
  // squares are also marked for a quick look-up by the counting walk.
  static constexpr int max_pins = 32;
  std::array<Byte, max_pins> pinned_squares_{};
  int pins_ = 0;
  std::array<Byte, board_cells> pin_count_{};
  std::array<int, board_cells> pin_direction_{};

  // What bears on each occupied square, collected by cast_rays().
  struct Arrival {
    Byte key;  // direction index from the square times 8, plus the distance
    Byte side;
    Byte kind;  // the kind it is stored under
    Byte value;
  };
  static constexpr int max_arrivals = 32;
  std::array<Byte, board_cells> arrival_count_{};
  std::array<std::array<Arrival, max_arrivals>, board_cells> arrivals_{};
};

}  // namespace zugwelt
