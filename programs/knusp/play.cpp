// Mumpel's part of the play: the frame loop, his step under the cursor keys, eating dots,
// pills and the bonus item, the score and the extra life.

#include "knusp/play.h"

#include <algorithm>
#include <cstddef>

namespace knusp {

namespace {

constexpr int bonus_attr_under_ghost = 12;  // light red
constexpr int items_per_award_step = 40;    // the bonus item comes and goes at multiples
// Dots eaten in a level when the bonus item appears, and when it goes again.
constexpr int first_bonus_at = 120, first_bonus_gone_at = 160;
constexpr int second_bonus_at = 200, second_bonus_gone_at = 240;
// A ghost eaten with its remembered ghost code eats that ghost too; never more often than this.
constexpr int longest_ghost_chain = 4;

}  // namespace

int bonus_points(int level) {
  if (level <= 1) return 100;
  if (level == 2) return 200;
  if (level <= 4) return 500;
  if (level <= 6) return 700;
  if (level <= 8) return 1000;
  if (level <= 10) return 2000;
  return 5000;
}

int energy_time(int level) {
  return energy_times[static_cast<std::size_t>(level % 4)];
}

double Play::delay_count() const {
  const int index = std::clamp(player.level, 1, static_cast<int>(delay_counts.size())) - 1;
  const double count = delay_counts[static_cast<std::size_t>(index)];
  return slow ? count * slow_factor : count;
}

void Play::place_pieces() {
  const int start = geo_.cell(ghost_start.row, ghost_start.column);
  for (Ghost& g : ghosts) g = Ghost{start, dir_up, code_free, attr_plain};
  energy_timer = 0;
  direction = dir_none;
  put_mumpel_on_start();
  for (const MazeCell& d : decision_cells) {
    const int k = geo_.cell(d.row, d.column);
    stage_.put(k, stage_.code(k), attr_decision);
  }
  for (const MazeCell& p : pill_cells) {
    const int k = geo_.cell(p.row, p.column);
    stage_.put(k, stage_.code(k), attr_pill);
  }
}

void Play::put_mumpel_on_start() {
  mumpel_cell = geo_.cell(mumpel_start.row, mumpel_start.column);
  remembered_attr = stage_.attr(mumpel_cell);
  stage_.put(mumpel_cell, code_mumpel, attr_mumpel);
}

void Play::frame() {
  turn_changed_ = false;
  ghost_phase();
  if (turn_changed_) return;  // the next frame is the other player's first
  step_delay();
  mumpel_step();
}

void Play::step_delay() {
  stage_.delay(delay_count());
}

int Play::tunnel_mumpel(int k) const {
  if (k == geo_.cell(tunnel_left.row, tunnel_left.column))
    return geo_.cell(tunnel_left.row, mumpel_tunnel_right_exit);
  if (k == geo_.cell(tunnel_right.row, tunnel_right.column))
    return geo_.cell(tunnel_right.row, mumpel_tunnel_left_exit);
  return k;
}

// Mumpel's move in one frame: the requested direction taken, the energy time run down, and
// a step into the next cell, keeping the old way or stopping when a wall is in front.
void Play::mumpel_step() {
  previous_direction = direction;
  direction = requested_direction;
  if (energy_timer > 0) {
    --energy_timer;
  } else {
    ghost_value = ghost_value_at_rest;
  }
  if (direction == dir_none) return;
  old_cell = mumpel_cell;
  mumpel_cell = geo_.step(old_cell, direction);
  for (;;) {
    mumpel_cell = tunnel_mumpel(mumpel_cell);
    const int code = stage_.code(mumpel_cell);
    if (!is_wall(code)) {
      act_on(code, stage_.attr(mumpel_cell));
      return;
    }
    // Into a wall: keep the old way, or stop when that is blocked too.
    mumpel_cell = old_cell;
    direction = previous_direction;
    if (direction == dir_none) return;
    mumpel_cell = geo_.step(old_cell, previous_direction);
    previous_direction = dir_none;
  }
}

// What Mumpel does on the new cell, by its code: eats a dot or a pill, meets or eats a ghost,
// or just moves.
void Play::act_on(int code, int attr) {
  for (int eaten = 0;; ++eaten) {
    if (code == code_dot) {
      if (!eat_item(true, attr)) move_mumpel(attr);
      return;
    }
    if (is_ghost(code) && eaten < longest_ghost_chain) {
      const int index = code - code_first_ghost;
      if (energy_timer == 0) {
        lose_life(Bump::mumpel_into_ghost, index, 0);
        return;
      }
      // What the ghost covered is eaten or stepped on in its place.
      code = ghosts[static_cast<std::size_t>(index)].remembered_code;
      attr = ghosts[static_cast<std::size_t>(index)].remembered_attr;
      ghost_eaten(index);
      continue;
    }
    if (code == code_pill) {
      energy_timer = energy_time(player.level);
      attr = attr_plain;
      score_before_award = player.score;
      player.score += points_pill_first;
      if (!eat_item(false, attr)) move_mumpel(attr);
      return;
    }
    if (code == code_bonus) {
      score_before_award = player.score;
      player.score += bonus_points(player.level);
      stage_.show_score(player.score);
      stage_.play(tick_music);
      extra_life_test();
    }
    move_mumpel(attr);
    return;
  }
}

void Play::move_mumpel(int attr) {
  stage_.put(old_cell, code_free, remembered_attr);
  remembered_attr = attr;
  stage_.put(mumpel_cell, code_mumpel, attr_mumpel);
}

bool Play::eat_item(bool dot, int attr) {
  if (dot) score_before_award = player.score;
  player.score += points_dot;
  stage_.show_score(player.score);
  stage_.play(tick_music);
  extra_life_test();
  ++player.dots;
  if (player.dots % items_per_award_step != 0) return false;
  if (player.dots == items_per_level) {
    move_mumpel(attr);
    player.dots = 0;
    ++player.level;
    energy_timer = 0;
    stage_.next_level();
    return true;
  }
  if (player.dots == first_bonus_at || player.dots == second_bonus_at) put_bonus();
  if (player.dots == first_bonus_gone_at || player.dots == second_bonus_gone_at) remove_bonus();
  return false;
}

void Play::put_bonus() {
  const int k = geo_.cell(bonus_cell.row, bonus_cell.column);
  int code = stage_.code(k);
  if (code == code_free) {
    stage_.put(k, code_bonus, stage_.attr(k));
    return;
  }
  // Under the ghosts standing there: the first free remembered cell gets the item.
  for (int i = 0; i < static_cast<int>(ghosts.size()) && is_ghost(code); ++i) {
    Ghost& g = ghosts[static_cast<std::size_t>(code - code_first_ghost)];
    if (g.remembered_code == code_free) {
      g.remembered_code = code_bonus;
      g.remembered_attr = bonus_attr_under_ghost;
    }
    code = g.remembered_code;
  }
}

void Play::remove_bonus() {
  const int k = geo_.cell(bonus_cell.row, bonus_cell.column);
  int code = stage_.code(k);
  if (code == code_bonus) {
    stage_.put(k, code_free, stage_.attr(k));
    return;
  }
  for (int i = 0; i < static_cast<int>(ghosts.size()) && is_ghost(code); ++i) {
    Ghost& g = ghosts[static_cast<std::size_t>(code - code_first_ghost)];
    if (g.remembered_code == code_bonus) {
      g.remembered_code = code_free;
      g.remembered_attr = attr_plain;
      return;
    }
    code = g.remembered_code;
  }
}

void Play::extra_life_test() {
  if (score_before_award < extra_life_score && player.score >= extra_life_score) {
    ++player.lives;
    stage_.show_lives(player.lives - 1);
    stage_.play(extra_life_music);
  }
}

}  // namespace knusp
