// The four ghosts: the ghost phase of the frame, their direction choice, how they are drawn
// with the cell they cover, and both kinds of collision with Mumpel.

#include <array>
#include <cstddef>

#include "knusp/play.h"

namespace knusp {

namespace {

constexpr double chase_tone_first = 37;  // an eaten ghost: a rising run of tones
constexpr double chase_tone_last = 797;
constexpr double chase_tone_end = 800;
constexpr double loss_tone_first = 800;  // a lost life: a falling run
constexpr double loss_tone_last = 40;
constexpr double loss_tone_end = 37;
constexpr double tone_step = 20;
constexpr double run_tone_ticks = 0.18;
constexpr double end_tone_ticks = 8;

}  // namespace

int Play::tunnel_ghost(int k) const {
  if (k == geo_.cell(tunnel_left.row, tunnel_left.column))
    return geo_.cell(tunnel_left.row, ghost_tunnel_right_exit);
  if (k == geo_.cell(tunnel_right.row, tunnel_right.column))
    return geo_.cell(tunnel_right.row, ghost_tunnel_left_exit);
  return k;
}

void Play::ghost_phase() {
  if (energy_timer % 2 != 0) return;  // during the energy time every second frame only
  for (std::size_t i = 0; i < ghosts.size(); ++i) {
    Ghost& g = ghosts[i];
    const int old = g.cell;
    int next = 0;
    if (g.remembered_attr == attr_decision) {
      g.direction = choose_direction(old);
      next = geo_.step(old, g.direction);
    } else {
      next = tunnel_ghost(geo_.step(old, g.direction));
      if (is_wall(stage_.code(next))) {
        g.direction = choose_direction(old);
        next = geo_.step(old, g.direction);
      }
    }
    const int index = static_cast<int>(i);
    if (stage_.code(next) == code_mumpel) {
      // The ghost ran into Mumpel; it still stands on its old cell.
      if (energy_timer > 0) {
        ghost_eaten(index);
      } else {
        lose_life(Bump::ghost_into_mumpel, index, old);
        if (turn_changed_) return;  // the other ghosts stand on the other player's page
      }
    } else {
      draw_ghost(index, old, next);
    }
  }
}

int Play::choose_direction(int g) {
  const int p = mumpel_cell;
  const int t = energy_timer > 0 ? 2 * g - p : p;  // while energy lasts: away from Mumpel
  const int gc = g % geo_.width;
  const int tc = t % geo_.width;
  const int vertical = g < t ? dir_down : dir_up;  // a target on the ghost's own cell: up
  const int horizontal = gc <= tc ? dir_right : dir_left;
  const std::array<int, 4> order_a = {vertical, horizontal, reverse(horizontal), reverse(vertical)};
  const std::array<int, 4> order_b = {horizontal, vertical, reverse(vertical), reverse(horizontal)};
  const auto free_way = [&](int d) { return !is_wall(stage_.code(geo_.step(g, d))); };
  if (stage_.coin() <= 0.5f) {
    for (int d : order_a)
      if (free_way(d)) return d;
  }
  for (std::size_t j = 0; j + 1 < order_b.size(); ++j)
    if (free_way(order_b[j])) return order_b[j];
  return order_b.back();
}

int Play::ghost_attr(int index) const {
  if (energy_timer == 0) return ghost_colours[static_cast<std::size_t>(index)];
  return energy_timer > ghost_energy_ending ? ghost_energy_attr : ghost_energy_ending_attr;
}

void Play::draw_ghost(int index, int from, int to) {
  Ghost& g = ghosts[static_cast<std::size_t>(index)];
  const int own_code = code_first_ghost + index;
  stage_.put(from, g.remembered_code, g.remembered_attr);
  int code = stage_.code(to);
  int attr = stage_.attr(to);
  if (is_ghost(code) && code != own_code) {
    // Another ghost stands there: what it covers is what this one covers now.
    const Ghost& other = ghosts[static_cast<std::size_t>(code - code_first_ghost)];
    attr = other.remembered_attr;
    code = other.remembered_code;
  } else if (code == own_code) {
    code = code_free;  // a stale picture of itself
  } else if (code == code_mumpel) {
    // Sent home onto Mumpel: remember his floor, never Mumpel himself, or the ghost would
    // later put a second Mumpel on the screen.
    code = code_free;
    attr = remembered_attr;
  }
  g.remembered_code = code;
  g.remembered_attr = attr;
  g.cell = to;
  stage_.put(to, own_code, ghost_attr(index));
}

void Play::ghost_eaten(int index) {
  score_before_award = player.score;
  player.score += ghost_value;
  ghost_value *= 2;
  if (ghost_value > ghost_value_last) energy_timer = 1;  // the fourth: energy ends next frame
  stage_.show_score(player.score);
  for (double hz = chase_tone_first; hz <= chase_tone_last; hz += tone_step)
    stage_.sound(hz, run_tone_ticks);
  stage_.sound(chase_tone_end, end_tone_ticks);
  step_delay();
  step_delay();
  Ghost& g = ghosts[static_cast<std::size_t>(index)];
  draw_ghost(index, g.cell, geo_.cell(ghost_start.row, ghost_start.column));
  extra_life_test();
}

void Play::lose_life(Bump bump, int ghost_index, int ghost_old_cell) {
  --player.lives;
  if (player.lives > 0 && !stage_.turn_passes()) stage_.erase_life(player.lives - 1);
  const int drawn = bump == Bump::ghost_into_mumpel ? mumpel_cell : old_cell;
  stage_.put(drawn, code_free, remembered_attr);
  for (double hz = loss_tone_first; hz >= loss_tone_last; hz -= tone_step)
    stage_.sound(hz, run_tone_ticks);
  stage_.sound(loss_tone_end, end_tone_ticks);
  step_delay();
  step_delay();
  mumpel_cell = geo_.cell(mumpel_start.row, mumpel_start.column);
  direction = dir_none;
  if (bump == Bump::ghost_into_mumpel)
    ghosts[static_cast<std::size_t>(ghost_index)].cell = ghost_old_cell;
  send_all_home();
  put_mumpel_on_start();
  turn_changed_ = stage_.after_lost_life();
}

void Play::send_all_home() {
  const int start = geo_.cell(ghost_start.row, ghost_start.column);
  for (std::size_t i = 0; i < ghosts.size(); ++i)
    draw_ghost(static_cast<int>(i), ghosts[i].cell, start);
}

}  // namespace knusp
