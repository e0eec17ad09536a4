#pragma once
// The values of the computer's candidate moves, found faster than by the literal search: the
// same tree (the plies up to the look-ahead level, the extra ply after a check, only legal
// moves, the evaluation after the last ply, 255 for a mate and 128 for a stalemate), but
// searched by alpha-beta with cheap move ordering, killer moves, a history of cutoffs and a
// table of positions already searched. Alpha-beta gives a tree's value whatever the order of
// its moves, so every bound found for a candidate holds for the value the literal search gives
// it; only the positions made on the way differ.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "zugwelt/evaluation.h"
#include "zugwelt/rules.h"

namespace zugwelt {

class QuickSearch {
 public:
  QuickSearch(Rules& rules, Evaluation& evaluation);

  // Prepares a search to look-ahead `depth` from the start position with sums `start`.
  void begin(int depth, const Sums& start, const std::function<void()>* progress);

  // The value, from the view of the side to move, of the position at ply p (2 or more) whose
  // moves go into the record area from `free` on; alpha < value < beta is exact, a value at or
  // below alpha or at or above beta only says so. Values are score bytes minus 128.
  int value(int p, int alpha, int beta, RecordIndex free);

  long positions() const { return positions_; }
  // Changes the look-ahead for the following values; what was learnt stays.
  void set_depth(int depth) { depth_ = depth; }

  static constexpr int lowest = -128;  // below every value: "none yet"
  static constexpr int highest = 128;  // above every value
  static constexpr int mated = 1 - 128;

 private:
  // A position already searched: two independent hashes of the board, the royal squares, the
  // side to move and a possible en passant capture (one to find the entry, one to check it);
  // the bounds found for its value with `remaining` plies to the look-ahead level; and its best
  // move, tried first when the position is met again.
  struct Entry {
    std::uint64_t check = 0;
    std::int8_t remaining = -2;
    std::int8_t low = 0;   // the value is at least this
    std::int8_t high = 0;  // and at most this
    Square from = 0;
    Square to = 0;
  };
  struct Key {
    std::uint64_t index;
    std::uint64_t check;
  };
  Key position_key() const;
  // The table holds pairs of entries; a position may stand in either of its pair.
  Entry* find(const Key& key);
  Entry& place(const Key& key, int remaining);
  // The squares a move other than the king's must reach to be legal, for the pieces giving check.
  Set evasion_squares(Byte mover, Set checkers) const;
  // Ordering keys: captures and promotions by the value won (0 for other moves), and the other
  // moves by killers and history.
  int capture_order(const MoveRecord& r) const;
  int quiet_order(const MoveRecord& r, int p) const;

  Rules& rules_;
  Evaluation& evaluation_;
  const std::function<void()>* progress_ = nullptr;
  Sums start_;
  int depth_ = 1;
  long positions_ = 0;

  static constexpr std::size_t table_size = std::size_t{1} << 15;
  std::vector<Entry> table_;
  std::array<std::array<std::array<Square, 2>, 2>, max_plies + 2> killers_{};
  std::vector<std::int32_t> history_;  // by from and to square
};

}  // namespace zugwelt
