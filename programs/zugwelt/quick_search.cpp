#include "zugwelt/quick_search.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zugwelt {

namespace {

constexpr std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0x7FB5D329728EA185u;
  h ^= h >> 27;
  h *= 0x81DADEF4BC2DD44Du;
  return h ^ (h >> 33);
}

// Ordering classes, highest first.
constexpr int capture_key = 1 << 26;
constexpr int killer_key = 1 << 25;
constexpr int late_capture_key = killer_key - 2;
constexpr int sorted_quiet_moves = 10;

}  // namespace

QuickSearch::QuickSearch(Rules& rules, Evaluation& evaluation)
    : rules_(rules), evaluation_(evaluation), table_(table_size), history_(64 * 64) {}

void QuickSearch::begin(int depth, const Sums& start, const std::function<void()>* progress) {
  depth_ = depth;
  start_ = start;
  progress_ = progress;
  positions_ = 0;
  std::fill(table_.begin(), table_.end(), Entry{});
  std::fill(history_.begin(), history_.end(), 0);
  killers_ = {};
}

QuickSearch::Key QuickSearch::position_key() const {
  const auto& cells = rules_.cells();
  const RoyalSquares& royal = rules_.royal();
  // The last move matters only where it allows an en passant capture.
  const MoveRecord& last = rules_.last_move();
  const Square passant =
      (last.flags & first_move_flag) && kind_of(cells[last.to]) == pawn ? last.to : Square{0};
  const std::uint64_t rest =
      static_cast<std::uint64_t>(royal.king[0]) | static_cast<std::uint64_t>(royal.king[1]) << 8 |
      static_cast<std::uint64_t>(royal.queen[0]) << 16 |
      static_cast<std::uint64_t>(royal.queen[1]) << 24 | static_cast<std::uint64_t>(passant) << 32 |
      static_cast<std::uint64_t>(rules_.side_to_move()) << 40;
  std::uint64_t a = mix(rest ^ 0x9E3779B97F4A7C15u);
  std::uint64_t b = mix(rest + 0xD1B54A32D192ED03u);
  for (std::size_t rank = 0; rank < 8; ++rank) {
    std::uint64_t word;
    std::memcpy(&word, &cells[10 * rank + 21], 8);
    a = mix(a ^ word);
    b = mix(b + word * 0x9FB21C651E98DF25u);
  }
  return {a, b};
}

int QuickSearch::capture_order(const MoveRecord& r) const {
  const Byte victim = kind_of(r.flags);
  const bool promotion = (r.flags & promotion_flag) != 0;
  if (victim == empty && !promotion && !(r.flags & companion_flag)) return 0;
  const Byte mover_kind = kind_of(rules_.cell(r.from));
  const bool passant = (r.flags & companion_flag) && mover_kind == pawn;
  if (victim == empty && !promotion && !passant) return 0;  // castling
  const int gained =
      doubled_value[passant ? Byte{pawn} : victim] + (promotion ? doubled_value[queen] : 0);
  return capture_key + gained * 64 - doubled_value[mover_kind];
}

int QuickSearch::quiet_order(const MoveRecord& r, int p) const {
  const auto& killers = killers_[static_cast<std::size_t>(p)];
  for (std::size_t k = 0; k < 2; ++k)
    if (killers[k][0] == r.from && killers[k][1] == r.to) return killer_key - static_cast<int>(k);
  return history_[static_cast<std::size_t>(square_number(r.from) * 64 + square_number(r.to))];
}

QuickSearch::Entry* QuickSearch::find(const Key& key) {
  Entry* pair = &table_[key.index & (table_size - 2)];
  if (pair[0].check == key.check) return &pair[0];
  if (pair[1].check == key.check) return &pair[1];
  return nullptr;
}

QuickSearch::Entry& QuickSearch::place(const Key& key, int remaining) {
  if (Entry* known = find(key)) return *known;
  // The first entry of a pair keeps the position with most plies still to search; the one it
  // gives way to, and every other position, goes to the second.
  Entry* pair = &table_[key.index & (table_size - 2)];
  if (remaining < pair[0].remaining) return pair[1];
  pair[1] = pair[0];
  return pair[0];
}

Set QuickSearch::evasion_squares(Byte mover, Set checkers) const {
  if (checkers == 0) return ~Set{0};
  if (!std::has_single_bit(checkers)) return 0;  // two pieces give check: only the king moves
  const auto king = static_cast<std::size_t>(
      square_number(rules_.royal().king[static_cast<std::size_t>(side_index(mover))]));
  const int checker = std::countr_zero(checkers);
  for (std::size_t d = 0; d < 8; ++d) {
    if (lines.ray[d][king] & checkers)
      return checkers | (lines.ray[d][king] & ~lines.ray[d][static_cast<std::size_t>(checker)]);
  }
  return checkers;
}

int QuickSearch::value(int p, int alpha, int beta, RecordIndex free) {
  if (progress_ && *progress_) (*progress_)();
  const Byte mover = rules_.side_to_move();
  const Key key = position_key();
  const auto remaining = static_cast<std::int8_t>(std::clamp(depth_ - p, -1, 15));
  Square tt_from = 0, tt_to = 0;
  if (const Entry* entry = find(key)) {
    if (entry->remaining == remaining) {
      if (entry->low >= beta) return entry->low;
      if (entry->high <= alpha) return entry->high;
      if (entry->low == entry->high) return entry->low;
    }
    tt_from = entry->from;
    tt_to = entry->to;
  }

  // In check, only a king move, a capture of the one checking piece, a step between it and the
  // king or an en passant capture can be legal: the other moves are not even made.
  const Set checkers = rules_.checkers(mover);
  const Set evasions = evasion_squares(mover, checkers);
  const Square king_square = rules_.royal().king[static_cast<std::size_t>(side_index(mover))];
  // Out of check, only a move of the king, of a piece on a line from the king to a piece of
  // the other side that moves along such lines, or an en passant capture can expose the king.
  Set exposing = ~Set{0};
  if (checkers == 0) {
    const auto king = static_cast<std::size_t>(square_number(king_square));
    const Byte enemy = other(mover);
    const Set queens = rules_.pieces(enemy, queen);
    const std::array<Set, 2> fitting = {rules_.pieces(enemy, bishop) | queens,
                                        rules_.pieces(enemy, rook) | queens};
    exposing = bit(square_number(king_square));
    for (std::size_t d = 0; d < 8; ++d)
      if (lines.ray[d][king] & fitting[d < 4 ? 0 : 1]) exposing |= lines.ray[d][king];
  }
  const auto may_be_legal = [&](const MoveRecord& r) {
    return (evasions & bit(square_number(r.to))) != 0 || r.from == king_square ||
           ((r.flags & companion_flag) && kind_of(rules_.cell(r.from)) == pawn);
  };

  // The moves in the order they are tried: the table's move, captures and promotions by the
  // value won, then the other moves, which are only scored (killers, history) once no capture
  // has cut the position off, and among them, after the killers, the captures of a cheaper
  // piece on a square the other side guards. Without a move from the table the captures are
  // generated alone first, and the other moves only when they are needed.
  std::array<RecordIndex, 256> captures, quiet, late;
  std::array<int, 256> capture_keys, quiet_keys;
  int capture_count = 0, quiet_count = 0, late_count = 0;
  RecordIndex table_move = 0;
  RecordIndex children = free;  // where the next ply's lists start
  const auto add_capture = [&](RecordIndex i, int order) {
    const MoveRecord& r = rules_.record(i);
    const Byte victim = kind_of(r.flags);
    if (victim != empty && !(r.flags & promotion_flag) &&
        doubled_value[victim] < doubled_value[kind_of(rules_.cell(r.from))] &&
        rules_.attacked(r.to, mover)) {
      if (late_count < 256) late[static_cast<std::size_t>(late_count++)] = i;
    } else if (capture_count < 256) {
      captures[static_cast<std::size_t>(capture_count)] = i;
      capture_keys[static_cast<std::size_t>(capture_count++)] = order;
    }
  };
  const bool staged = tt_from == 0;
  if (staged) {
    const MoveList list = rules_.generate_captures(free);
    for (RecordIndex i = list.head; i != 0; i = rules_.record(i).link)
      if (may_be_legal(rules_.record(i))) add_capture(i, capture_order(rules_.record(i)));
    children = list.end;
  } else {
    const MoveList list = rules_.generate(free);
    for (RecordIndex i = list.head; i != 0; i = rules_.record(i).link) {
      const MoveRecord& r = rules_.record(i);
      if (!may_be_legal(r)) continue;
      if (r.from == tt_from && r.to == tt_to && table_move == 0) {
        table_move = i;
      } else if (const int order = capture_order(r); order != 0) {
        add_capture(i, order);
      } else if (quiet_count < 256) {
        quiet[static_cast<std::size_t>(quiet_count++)] = i;
      }
    }
    children = list.end;
  }
  int stage = table_move != 0 ? 0 : 1;
  int next_capture = 0, next_quiet = 0;
  // Takes the most promising move of `moves` from `next` on to `next` and returns it.
  const auto pick = [](std::array<RecordIndex, 256>& moves, std::array<int, 256>& keys, int& next,
                       int count) {
    int at = next;
    for (int j = next + 1; j < count; ++j)
      if (keys[static_cast<std::size_t>(j)] > keys[static_cast<std::size_t>(at)]) at = j;
    std::swap(moves[static_cast<std::size_t>(next)], moves[static_cast<std::size_t>(at)]);
    std::swap(keys[static_cast<std::size_t>(next)], keys[static_cast<std::size_t>(at)]);
    return moves[static_cast<std::size_t>(next++)];
  };
  // Adds the other moves of the pieces on `from`, behind the records in use, with their keys.
  const auto add_quiet = [&](Set from) {
    const int first = quiet_count;
    const MoveList list = rules_.generate_quiet(children, from);
    for (RecordIndex i = list.head; i != 0 && quiet_count < 256; i = rules_.record(i).link)
      if (may_be_legal(rules_.record(i))) quiet[static_cast<std::size_t>(quiet_count++)] = i;
    children = list.end;
    for (int j = first; j < quiet_count; ++j)
      quiet_keys[static_cast<std::size_t>(j)] =
          quiet_order(rules_.record(quiet[static_cast<std::size_t>(j)]), p);
  };
  const auto add_late_captures = [&] {
    for (int j = 0; j < late_count && quiet_count < 256; ++j) {
      quiet[static_cast<std::size_t>(quiet_count)] = late[static_cast<std::size_t>(j)];
      quiet_keys[static_cast<std::size_t>(quiet_count++)] = late_capture_key;
    }
  };
  Set killer_pieces = 0;  // the pieces whose other moves are generated first
  const auto next_move = [&]() -> RecordIndex {
    if (stage == 0) {
      stage = 1;
      return table_move;
    }
    if (stage == 1) {
      if (next_capture < capture_count)
        return pick(captures, capture_keys, next_capture, capture_count);
      stage = 3;
      if (staged) {
        // The killers' pieces' moves first: a killer that cuts off spares generating the rest.
        for (const auto& killer : killers_[static_cast<std::size_t>(p)])
          if (killer[0] != 0) killer_pieces |= bit(square_number(killer[0]));
        killer_pieces &= rules_.pieces(mover);
        add_quiet(killer_pieces != 0 ? killer_pieces : ~Set{0});
        if (killer_pieces != 0) stage = 2;
      } else {
        for (int j = 0; j < quiet_count; ++j)
          quiet_keys[static_cast<std::size_t>(j)] =
              quiet_order(rules_.record(quiet[static_cast<std::size_t>(j)]), p);
      }
      if (stage == 3) add_late_captures();
    }
    if (stage == 2) {
      int at = next_quiet;
      for (int j = next_quiet + 1; j < quiet_count; ++j)
        if (quiet_keys[static_cast<std::size_t>(j)] > quiet_keys[static_cast<std::size_t>(at)])
          at = j;
      if (at < quiet_count && quiet_keys[static_cast<std::size_t>(at)] >= killer_key - 1)
        return pick(quiet, quiet_keys, next_quiet, quiet_count);
      stage = 3;
      add_quiet(~killer_pieces);
      add_late_captures();
    }
    // Past the first few, the order of the other moves hardly decides a cutoff any more.
    if (next_quiet < sorted_quiet_moves)
      return next_quiet < quiet_count ? pick(quiet, quiet_keys, next_quiet, quiet_count) : 0;
    if (next_quiet < quiet_count) return quiet[static_cast<std::size_t>(next_quiet++)];
    return 0;
  };

  const bool deeper_plies = p < depth_ && p + 1 < max_plies;
  const bool last_ply = p == depth_ && p + 1 < max_plies;
  int best = lowest;
  Square best_from = 0, best_to = 0;
  bool legal = false;
  for (RecordIndex m = next_move(); m != 0; m = next_move()) {
    const MoveRecord& move = rules_.record(m);
    const bool test_legality =
        (exposing & bit(square_number(move.from))) != 0 ||
        ((move.flags & companion_flag) && kind_of(rules_.cell(move.from)) == pawn);
    const RoyalSquares before = rules_.make(m);
    ++positions_;
    if (test_legality && rules_.in_check(mover)) {
      rules_.take_back(m, before);
      continue;
    }
    legal = true;
    const MoveRecord& r = rules_.record(m);
    rules_.set_last_move(r);
    int v;
    if (deeper_plies || (last_ply && rules_.in_check(other(mover)))) {
      rules_.set_side_to_move(other(mover));
      // After the first move, first only whether a move is better than the best so far.
      const int floor = std::max(alpha, best);
      if (best != lowest && floor + 1 < beta) {
        v = -value(p + 1, -(floor + 1), -floor, children);
        if (v > floor && v < beta) v = -value(p + 1, -beta, -floor, children);
      } else {
        v = -value(p + 1, -beta, -floor, children);
      }
      rules_.set_side_to_move(mover);
    } else {
      v = 128 - evaluation_.evaluate(mover, r.to, start_);
    }
    rules_.take_back(m, before);
    if (v > best) {
      best = v;
      best_from = r.from;
      best_to = r.to;
      if (best >= beta) {
        if (kind_of(r.flags) == empty && !(r.flags & promotion_flag)) {
          auto& killers = killers_[static_cast<std::size_t>(p)];
          if (killers[0][0] != r.from || killers[0][1] != r.to) {
            killers[1] = killers[0];
            killers[0] = {r.from, r.to};
          }
          const int weight = std::max(depth_ - p, 0) + 1;
          history_[static_cast<std::size_t>(square_number(r.from) * 64 + square_number(r.to))] +=
              weight * weight;
        }
        break;
      }
    }
  }
  if (!legal) best = checkers != 0 ? mated : 0;

  Entry& entry = place(key, remaining);
  entry.check = key.check;
  entry.remaining = remaining;
  // Inside the window (or without a legal move) the value is exact; outside it only a bound.
  const bool exact = !legal || (best > alpha && best < beta);
  entry.low = static_cast<std::int8_t>(exact || best >= beta ? best : mated);
  entry.high = static_cast<std::int8_t>(exact || best <= alpha ? best : -mated);
  entry.from = best_from;
  entry.to = best_to;
  return best;
}

}  // namespace zugwelt
