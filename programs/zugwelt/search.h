#pragma once
// The computer's move choice in zugwelt: the opening book for the first white move, and a
// fixed-depth alpha-beta search over score bytes with one extra ply after a check, move
// ordering at the inner plies, and mate and stalemate recognition.

#include <array>
#include <cstdint>
#include <functional>

#include "zugwelt/evaluation.h"
#include "zugwelt/quick_search.h"
#include "zugwelt/rules.h"

namespace zugwelt {

// Score bytes: b stands for b - 128.
inline constexpr Byte score_none = 0;
inline constexpr Byte score_mated = 1;
inline constexpr Byte score_even = 128;  // the start position's value, and a stalemate
inline constexpr Byte score_mate = 255;

// The four opening moves of the book, chosen by the hundredths of the time modulo 4.
struct BookMove {
  Square from;
  Square to;
};
inline constexpr std::array<BookMove, 4> opening_book = {{{35, 55}, {34, 54}, {22, 43}, {27, 46}}};

// Below this move number every search looks one ply deep.
inline constexpr int shallow_moves = 3;

struct SearchResult {
  RecordIndex best = 0;     // the chosen ply-1 record, not yet made; 0 when there is none
  Byte score = score_none;  // B[1]
  int mate_move = 0;        // the move number of the mate behind a score of 255 or 1
};

// How the values of the ply-1 moves are found: by the literal search, step by step, or by the
// quick search of the same tree, which finds the same best value and the first move with it
// after far fewer positions. A quick search that finds a mate, for either side, hands
// over to the literal search, whose mate move number depends on the order it meets the mates.
enum class Method { literal, quick };

class Search {
 public:
  explicit Search(Rules& rules) : rules_(rules), evaluation_(rules), quick_(rules, evaluation_) {}

  // Called every time the search goes one ply deeper, from the second ply on.
  void set_progress(std::function<void()> progress) { progress_ = std::move(progress); }

  // Chooses the move of `computer` (which must be the side to move) at game move
  // `move_number` with look-ahead `level` (1-6); `hundredths` of the time of day pick the
  // opening move. The position is unchanged afterwards.
  SearchResult choose(Byte computer, int move_number, int level, int hundredths,
                      Method method = Method::quick);

  // Positions made during the last search (for the benchmarks).
  long positions() const { return positions_; }

 private:
  struct Ply {
    RecordIndex current = 0;  // the head of the ply's list, later the move being searched
    RecordIndex free = 1;     // the record area position where the next ply's list starts
  };
  bool search(int p);     // true: ply p is refuted
  bool choose_quickly();  // false: a mate, which the literal search must settle
  // The legal ply-1 moves in the literal search's order.
  struct Candidates {
    std::array<RecordIndex, 256> moves{};
    std::size_t count = 0;
  };
  // The quick search's best value of the ply-1 moves, and the first move with that value as
  // the best move: at look-ahead 1 by evaluating them, else by null-window tests from `guess`.
  int best_of_one_ply(const MoveList& list);
  int quick_root(const Candidates& candidates, int guess, RecordIndex free);
  void order(MoveList& list, Byte mover);
  Byte evaluate(RecordIndex i, Byte mover);
  void switch_side();
  void switch_back();

  Rules& rules_;
  Evaluation evaluation_;
  QuickSearch quick_;
  std::function<void()> progress_;

  std::array<Byte, max_plies + 1> bound_{};  // B[0..]
  std::array<Ply, max_plies + 1> plies_{};
  std::uint8_t depth_ = 1;  // D, an unsigned byte on purpose (see choose())
  Byte computer_ = white;
  int move_number_ = 1;
  int mate_move_ = 0;
  bool mate_frozen_ = false;
  RecordIndex best_ = 0;
  Sums start_;
  long positions_ = 0;
};

}  // namespace zugwelt
