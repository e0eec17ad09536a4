#include "zugwelt/search.h"

#include <algorithm>

namespace zugwelt {

SearchResult Search::choose(Byte computer, int move_number, int level, int hundredths,
                            Method method) {
  const std::uint8_t saved_depth = static_cast<std::uint8_t>(level);
  depth_ = saved_depth;
  computer_ = computer;
  move_number_ = move_number;
  positions_ = 0;
  mate_move_ = 0;
  mate_frozen_ = false;
  best_ = 0;

  if (move_number == 1) {
    bound_[1] = score_none;
    if (computer == white) {
      const BookMove& book = opening_book[static_cast<std::size_t>(hundredths % 4)];
      rules_.record(1) = MoveRecord{0, book.from, book.to, first_move_flag, 0};
      return {1, score_none, 0};
    }
  }
  if (move_number <= shallow_moves) depth_ = 1;

  plies_ = {};
  plies_[0].free = 1;
  rules_.set_side_to_move(computer);
  bound_.fill(score_none);
  evaluation_.forget();
  start_ = evaluation_.sums();
  const MoveRecord last_move = rules_.last_move();
  if (method == Method::quick && choose_quickly()) {
    depth_ = saved_depth;
    rules_.set_side_to_move(computer);
    return {best_, bound_[1], 0};
  }
  // The quick search leaves its best move and B[1] behind, and the last move of its own.
  rules_.set_last_move(last_move);
  bound_.fill(score_none);
  best_ = 0;
  search(1);
  depth_ = saved_depth;
  rules_.set_side_to_move(computer);
  return {best_, bound_[1], mate_move_};
}

void Search::switch_side() {
  rules_.set_side_to_move(other(rules_.side_to_move()));
  if (rules_.side_to_move() == white) ++move_number_;
}

void Search::switch_back() {
  if (rules_.side_to_move() == white) --move_number_;
  rules_.set_side_to_move(other(rules_.side_to_move()));
}

Byte Search::evaluate(RecordIndex i, Byte mover) {
  MoveRecord& r = rules_.record(i);
  r.score = evaluation_.evaluate(mover, r.to, start_);
  return r.score;
}

void Search::order(MoveList& list, Byte mover) {
  // Score every move once: 0 for an illegal one, else its evaluation.
  for (RecordIndex i = list.head; i != 0; i = rules_.record(i).link) {
    const RoyalSquares before = rules_.make(i);
    ++positions_;
    if (rules_.in_check(mover)) {
      rules_.record(i).score = score_none;
    } else {
      evaluate(i, mover);
    }
    rules_.take_back(i, before);
  }
  // Re-link by increasing score; a record goes behind all with an equal or lower score.
  RecordIndex head = 0, tail = 0;
  for (RecordIndex i = list.head; i != 0;) {
    MoveRecord& r = rules_.record(i);
    const RecordIndex next = r.link;
    if (head == 0) {
      r.link = 0;
      head = tail = i;
    } else if (rules_.record(tail).score <= r.score) {
      r.link = 0;
      rules_.record(tail).link = i;
      tail = i;
    } else if (rules_.record(head).score > r.score) {
      r.link = head;
      head = i;
    } else {
      RecordIndex at = head;
      while (rules_.record(rules_.record(at).link).score <= r.score) at = rules_.record(at).link;
      r.link = rules_.record(at).link;
      rules_.record(at).link = i;
    }
    i = next;
  }
  list.head = head;
}

bool Search::choose_quickly() {
  const Byte mover = rules_.side_to_move();
  quick_.begin(depth_, start_, &progress_);
  MoveList list = rules_.generate(1);
  const bool inner = 1 < depth_ && 2 < max_plies;
  int best = QuickSearch::lowest;
  if (inner) {
    // The ply-1 moves in the literal search's order, so that of two moves of equal value the
    // same one is chosen.
    order(list, mover);
    Candidates candidates;
    for (RecordIndex m = list.head; m != 0; m = rules_.record(m).link)
      if (rules_.record(m).score != score_none && candidates.count < candidates.moves.size())
        candidates.moves[candidates.count++] = m;
    if (candidates.count == 0) return false;
    // Searches 2, 4, ... plies shallower, whose values come closest to this one's, each give
    // the next its guess and leave their best moves in the table.
    int guess = QuickSearch::lowest;
    for (std::size_t k = 0; k < candidates.count; ++k)
      guess = std::max(guess, 128 - rules_.record(candidates.moves[k]).score);
    const int full = depth_;
    for (int shallower = full % 2 == 0 ? 2 : 3; shallower < full; shallower += 2) {
      quick_.set_depth(shallower);
      guess = quick_root(candidates, guess, list.end);
    }
    quick_.set_depth(full);
    best = quick_root(candidates, guess, list.end);
  } else {
    best = best_of_one_ply(list);
  }
  positions_ += quick_.positions();
  // No legal move (a mate or a stalemate) or a mate found: the literal search decides.
  if (best == QuickSearch::lowest) return false;
  bound_[1] = static_cast<Byte>(best + 128);
  return bound_[1] != score_mate && bound_[1] != score_mated;
}

int Search::best_of_one_ply(const MoveList& list) {
  const Byte mover = rules_.side_to_move();
  int best = QuickSearch::lowest;
  for (RecordIndex m = list.head; m != 0; m = rules_.record(m).link) {
    const RoyalSquares before = rules_.make(m);
    ++positions_;
    if (rules_.in_check(mover)) {
      rules_.take_back(m, before);
      continue;
    }
    rules_.set_last_move(rules_.record(m));
    int v;
    if (rules_.in_check(other(mover))) {
      switch_side();
      // First only whether the move is better than the best so far; its value if it is.
      if (best != QuickSearch::lowest) {
        v = -quick_.value(2, -(best + 1), -best, list.end);
        if (v > best) v = -quick_.value(2, QuickSearch::lowest, -best, list.end);
      } else {
        v = -quick_.value(2, QuickSearch::lowest, QuickSearch::highest, list.end);
      }
      switch_back();
    } else {
      v = 128 - evaluate(m, mover);
    }
    rules_.take_back(m, before);
    if (v > best) {
      best = v;
      best_ = m;
      if (best + 128 == score_mate) break;
    }
  }
  return best;
}

int Search::quick_root(const Candidates& candidates, int guess, RecordIndex free) {
  const std::size_t count = candidates.count;
  std::array<int, 256> upper;  // each candidate's value is at most this
  upper.fill(QuickSearch::highest);
  // Is the value of candidate k at least b? If so it is at least the result, else at most.
  const auto test = [&](std::size_t k, int b) {
    const RecordIndex m = candidates.moves[k];
    const RoyalSquares before = rules_.make(m);
    ++positions_;
    rules_.set_last_move(rules_.record(m));
    switch_side();
    const int v = -quick_.value(2, -b, -(b - 1), free);
    switch_back();
    rules_.take_back(m, before);
    return v;
  };
  // The exact value of candidate k, known to be at least `low`.
  const auto exact = [&](std::size_t k, int low) {
    while (low + 128 != score_mate) {
      const int v = test(k, low + 1);
      if (v <= low) break;
      low = v;
    }
    return low;
  };

  // From the guess downwards: does any candidate reach b? Each time none does, b falls to the
  // highest bound found, until the first candidate that reaches it is the best.
  int b = std::clamp(guess, QuickSearch::mated + 1, -QuickSearch::mated);
  for (bool lowered = false;; lowered = true) {
    int bound = QuickSearch::lowest;
    for (std::size_t k = 0; k < count; ++k) {
      if (upper[k] < b) {
        bound = std::max(bound, upper[k]);
        continue;
      }
      const int v = test(k, b);
      if (v < b) {
        upper[k] = v;
        bound = std::max(bound, v);
        continue;
      }
      best_ = candidates.moves[k];
      // After a lowering every candidate is known to be at most b.
      if (lowered) return b;
      if (v + 128 == score_mate) return v;
      // The guess was too low: the later candidates must be strictly better to be taken.
      int best = exact(k, v);
      for (std::size_t later = k + 1; later < count && best + 128 != score_mate; ++later) {
        const int w = test(later, best + 1);
        if (w <= best) continue;
        best_ = candidates.moves[later];
        best = exact(later, w);
      }
      return best;
    }
    if (bound <= QuickSearch::mated) return bound;  // every candidate is mated
    b = bound;
  }
}

bool Search::search(int p) {
  const auto ply = static_cast<std::size_t>(p);
  if (p >= 2 && progress_) progress_();
  const Byte mover = rules_.side_to_move();
  MoveList list = rules_.generate(plies_[ply - 1].free);
  const bool in_check = rules_.side_in_check();
  plies_[ply].free = list.end;
  // The ply stack has room for every ply the depths 1-6 reach; deeper counts as the last ply.
  const bool inner = p < depth_ && p + 1 < max_plies;
  if (inner) order(list, mover);

  bool marked = false;
  // What the value v of a move (0: the no-move case at ply 1) means for the ply and the one
  // above: true when it refutes the ply above.
  const auto settle = [&](Byte v, RecordIndex move) {
    if (v <= bound_[ply - 1]) return true;  // refuted
    const auto mine = static_cast<Byte>(256 - v);
    if (mine > bound_[ply]) {
      bound_[ply] = mine;
      if (p == 1) {
        best_ = move;
        if (mine == score_mate && !mate_frozen_) {
          depth_ = static_cast<std::uint8_t>(depth_ - 2);
          if (computer_ == black) --mate_move_;
          mate_frozen_ = true;  // the number belongs to this mate
        }
      }
    }
    return false;
  };

  for (RecordIndex m = list.head; m != 0; m = rules_.record(m).link) {
    plies_[ply].current = m;
    const bool inner_move = p < depth_ && p + 1 < max_plies;
    if (inner_move && rules_.record(m).score == score_none) continue;
    const RoyalSquares before = rules_.make(m);
    ++positions_;
    if (!inner_move && rules_.in_check(mover)) {
      rules_.take_back(m, before);
      continue;
    }
    rules_.set_last_move(rules_.record(m));
    Byte v;
    if (inner_move || (p == depth_ && p + 1 < max_plies && rules_.in_check(other(mover)))) {
      bound_[ply + 1] = bound_[ply - 1];
      switch_side();
      const bool refuted = search(p + 1);
      switch_back();
      rules_.take_back(m, before);
      if (refuted) {
        marked = true;
        continue;
      }
      v = bound_[ply + 1];
    } else {
      v = evaluate(m, mover);
      rules_.take_back(m, before);
    }
    marked = true;
    if (settle(v, m)) return true;
  }
  if (!marked) {
    // No legal move: mated in check, else stalemate.
    Byte v = score_even;
    if (in_check) {
      v = score_mate;
      if (!mate_frozen_) mate_move_ = move_number_;
    }
    if (settle(v, 0)) return true;
  }
  return false;
}

}  // namespace zugwelt
