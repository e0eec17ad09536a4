// Play: the object table, waves and the formation's sweeps, the rocket, shot, bombs, ufo
// and towers, what every collision means, scoring and the hold logic.

#include <algorithm>
#include <cstdlib>

#include "raketenflug/shooter.h"

namespace raketenflug {

namespace {

// Runs the game one pass at a time. play_pass first does what the hold can stop (new waves,
// launches, the ufo countdown, the formation), then steps the objects that move on their own
// timers. A step moves an object on the screen, updates its position and, if the drawing reports
// foreign pixels, passes the point to the handle_..._hit method for the mover, which looks up the
// other object by its box. The consequences meet in shared state: sweep_interval sets the pace,
// hold_play and start_delay stop and release the formation, and enemies_left calls for the next
// wave.
constexpr int enemy_rows = 5;
constexpr int enemy_columns = 9;
// Points are kept in units of five, because draw_number multiplies by 5: an enemy in the top row
// shows as 75 points, one in the bottom row as 5.
constexpr std::uint8_t row_points[enemy_rows] = {15, 10, 5, 2, 1};
constexpr SpriteId row_sprites[enemy_rows] = {
    SpriteId::enemy1a, SpriteId::enemy2a, SpriteId::enemy3a, SpriteId::enemy4a, SpriteId::enemy5a};
constexpr int slowest_sweep = 500;
constexpr int sweep_change = 12;
constexpr int explosion_step_passes = 55;
constexpr int enemy_explosion_steps = 7;
constexpr int rocket_explosion_steps = 22;
constexpr int rocket_explosion_ticks = 45;
constexpr int launch_steps = 18;
constexpr int launch_step_ticks = 15;
constexpr int autofire_passes = 600;
constexpr int start_delay_passes = 2000;
constexpr int max_reserve = 6;
constexpr int icon_spacing = 28;
constexpr int first_icon_x = 100;
// In the same units of five, so a reserve rocket is earned for each 10000 points shown.
constexpr int bonus_units = 2000;
constexpr std::uint16_t ufo_spawn_low = 11000, ufo_spawn_high = 40000;
constexpr int rocket_top = 18, rocket_bottom = 183, rocket_right = 74;
constexpr int lowest_firing_line = 35;
constexpr int line164 = 164, line182 = 182;

}  // namespace

// Changes the sprite on every anim_period-th call and draws nothing itself; the step or draw that
// follows puts the new frame on the screen.
void Shooter::advance_frame(Object& o) {
  if (--o.anim_count == 0) {
    o.anim_count = o.anim_period;
    o.sprite = sprites[o.sprite].next;
  }
}

void Shooter::start_game() {
  zero_state();
  Object& sh = shot();
  sh.flags = 0;
  sh.aux_byte = 0;
  sh.aux = 0;
  sh.sprite = SpriteId::shot_a;
  Object& u = ufo();
  u.flags = 0;
  u.timer = random_range(ufo_spawn_low, ufo_spawn_high);
  Object& r = rocket();
  // Flags of zero mean that no rocket is in play, which makes the next pass without a hold launch
  // one from the reserve.
  r.flags = 0;
  // The link of the rocket holds the pixel x of the next free icon place. It, the sprite and the
  // reserve count in aux_byte must be set before add_reserve_rocket uses them below.
  r.link = first_icon_x;
  r.sprite = SpriteId::rocket_a;
  r.aux_byte = 0;
  for (int i = 0; i < bomb_count; ++i) objects[static_cast<std::size_t>(first_bomb + i)].flags = 0;
  s.bombs_flying = 0;
  s.timers.drop = static_cast<std::int16_t>(random() & level.bomb_mask);
  for (int i = 0; i < level.rockets; ++i) add_reserve_rocket();
}

// Icons stand 28 pixels apart from x 100, and a screen byte holds four pixels, so the first two go
// to byte columns 25 and 32. With six in reserve a further rocket is dropped without notice.
void Shooter::add_reserve_rocket() {
  Object& r = rocket();
  if (r.aux_byte >= max_reserve) return;
  ++r.aux_byte;
  draw_sprite(r.sprite, 0, r.link / 4);
  r.link += icon_spacing;
}

PassResult Shooter::play_pass() {
  const pc::Ticks started = machine.now();
  // 1. Pause: the timers stand still while Scroll Lock is toggled on.
  while (s.toggled_keys & key::scroll_lock) {
    const Timers saved = s.timers;
    while (s.toggled_keys & key::scroll_lock) {
      flush_keys();
      await_tick();
    }
    // Putting back the copy discards whatever the timers counted during the wait, so nothing jumps
    // ahead after a pause.
    s.timers = saved;
  }
  // 2. Esc abandons the game.
  if (s.held_keys & key::esc) return PassResult::abandoned;
  // 3. What the hold stops.
  if (!s.hold_play) {
    // The formation must exist before a rocket is launched and before formation_step runs. Since
    // this stands under the hold, a cleared wave is replaced only after the hold set by
    // finish_explosion has been lifted.
    if (s.enemies_left == 0) new_wave();
    // launch_rocket is called only when the old rocket is completely gone, and it fails only when
    // the reserve is empty.
    if (rocket().flags == 0 && !launch_rocket()) return PassResult::game_over;
    ufo_spawn_countdown();
    if (formation_step()) {
      invasion();
      return PassResult::game_over;
    }
  }
  // 4. What moves on its own timer.
  fire_control();
  rocket_step();
  shot_step();
  bomb_step();
  ufo_step();
  explosion_step();
  // 5. Typed keys: only Ctrl-C means anything.
  if (const auto k = poll_key(); k && k->interrupted) return PassResult::program_end;
  // 6.
  hold_update();
  const pc::Ticks spent = machine.now() - started;
  // Tops up a short pass to main_loop_pass, so that delays counted in passes, such as autofire and
  // enemy explosions, do not depend on how much work a pass had.
  if (spent < main_loop_pass) machine.charge(main_loop_pass - spent);
  return PassResult::go_on;
}

// The ufo counts while it flies and while it explodes, because its flags are non-zero in both
// cases. Enemy explosions do not count, so the formation may sweep on while they blink.
void Shooter::recompute_hold() {
  s.hold_play = (shot().flags & flag::active) || s.bombs_flying != 0 || ufo().flags != 0 ||
                (rocket().flags & flag::hit);
}

// After a launch start_delay is 1, so the first call reloads it with 2000 and lifts the hold for
// one pass; the next call makes it 1999 and holds again. The formation thus gets one pass in 2000
// until fire or destroy_rocket sets start_delay to 0. From then on an existing hold lasts until
// recompute_hold finds no reason for it.
void Shooter::hold_update() {
  if (s.start_delay != 0) {
    if (--s.start_delay == 0) {
      s.start_delay = start_delay_passes;
      s.hold_play = 0;
    } else {
      s.hold_play = 1;
    }
  } else if (s.hold_play) {
    recompute_hold();
  }
}

void Shooter::new_wave() {
  ++s.wave;
  set_scheme(s.wave);
  s.sweep_next = 0;
  // A slot count of 0 makes the next formation_step fall below zero and start a sweep at once.
  s.sweep_slot = 0;
  s.sweep_interval = slowest_sweep;
  s.explosion_head = s.explosion_tail = 0;
  // While first_descent is set, formation_step ignores the sweep timer, so the formation comes
  // down without pauses between sweeps.
  s.move_flags = move::first_descent | move::down | move::right;
  s.edge_flags = 0;
  s.enemies_left = enemy_count;
  // Each wave starts five sweeps deeper until the depth has reached 66 or more. As the counter is
  // lowered before the first sweep, a depth of 5 gives four sweeps down, one line each.
  if (s.descent_depth < 66) s.descent_depth = static_cast<std::uint8_t>(s.descent_depth + 5);
  s.down_sweeps = s.descent_depth;
  for (int row = 0; row < enemy_rows; ++row) {
    for (int column = 0; column < enemy_columns; ++column) {
      Object& e = enemy(row * enemy_columns + column);
      e.y = 36 + 18 * row;
      e.x = (40 + 28 * column) / 4;
      e.sprite = row_sprites[row] + (column % 2);
      e.points = row_points[row];
      // Only enemies with the front flag drop bombs. It starts in the bottom row, and
      // finish_explosion hands it up the column.
      e.flags = flag::active | (row == enemy_rows - 1 ? flag::front : 0);
      e.link = 0;
      draw_sprite(e.sprite, e.y, e.x);
    }
  }
  for (int k = 0; k < tower_count; ++k) {
    Object& t = objects[static_cast<std::size_t>(first_tower + k)];
    t.y = 160;
    t.x = (48 + 52 * k) / 4;
    t.sprite = SpriteId::tower;
    t.flags = flag::active;
    draw_sprite(t.sprite, t.y, t.x);
  }
}

bool Shooter::launch_rocket() {
  Object& r = rocket();
  if (r.aux_byte == 0) return false;
  --r.aux_byte;
  r.link -= icon_spacing;
  r.y = 0;
  r.x = r.link / 4;
  // The rocket slides down out of its icon while everything else stands still.
  for (int step = 0; step < launch_steps; ++step) {
    while (s.timers.rocket >= 0) await_tick();
    s.timers.rocket = launch_step_ticks;
    advance_frame(r);
    step_down(r.sprite, r.y, r.x);
    ++r.y;
  }
  r.flags = flag::active;
  // The value 1 makes hold_update enter its waiting cycle at the end of this same pass.
  s.start_delay = 1;
  s.hold_play = 1;
  return true;
}

// Sideways steps cover one byte, four pixels, and vertical ones a single line. Every move updates
// the position before a hit is handled, and a hit ends the step, so a rocket that was just
// destroyed is not moved again.
void Shooter::rocket_step() {
  Object& r = rocket();
  if (s.timers.rocket > 0) return;
  advance_frame(r);
  if (r.flags & flag::hit) {
    rocket_explosion_step();
    return;
  }
  s.timers.rocket = static_cast<std::int16_t>(level.rocket_interval);
  if (!(r.flags & flag::active)) return;
  const int old_y = r.y, old_x = r.x;
  r.aux = static_cast<std::uint16_t>(old_y << 8 | old_x);
  const std::uint8_t held = s.held_keys;
  // Vertical moves halve the wait to the next step, which also speeds up sideways movement while
  // both keys are held.
  auto halve_timer = [&] { s.timers.rocket = static_cast<std::int16_t>(s.timers.rocket / 2); };
  std::optional<HitPoint> hit;
  if ((held & key::left) && r.x > 0) {
    hit = step_left(r.sprite, r.y, r.x);
    --r.x;
    if (hit) return handle_rocket_hit(*hit);
  }
  if ((held & key::right) && r.x < rocket_right) {
    hit = step_right(r.sprite, r.y, r.x);
    ++r.x;
    if (hit) return handle_rocket_hit(*hit);
  }
  if ((held & key::up) && r.y > rocket_top) {
    halve_timer();
    hit = step_up(r.sprite, r.y, r.x);
    --r.y;
    if (hit) return handle_rocket_hit(*hit);
  }
  if ((held & key::down) && r.y < rocket_bottom) {
    halve_timer();
    hit = step_down(r.sprite, r.y, r.x);
    ++r.y;
    if (hit) return handle_rocket_hit(*hit);
  }
  // Without a move no step has drawn the new animation frame, so it is drawn here. Left and right
  // held together cancel out and also end up here.
  if (r.y == old_y && r.x == old_x) draw_sprite(r.sprite, r.y, r.x);
}

// The count starts at 22, so the first step sees 21: odd counts draw the rocket with a sound, even
// ones erase it, and the count doubles as background colour. It is erased at 0; the step after
// that clears the flags, which allows the next launch, and restores the background that set_scheme
// chose for the wave.
void Shooter::rocket_explosion_step() {
  Object& r = rocket();
  s.timers.rocket = rocket_explosion_ticks;
  if (--r.blink < 0) {
    r.flags = 0;
    set_background(s.wave & 1);
    return;
  }
  set_background(r.blink);
  if (r.blink % 2 == 0) {
    erase_sprite(r.sprite, r.y, r.x);
  } else {
    draw_sprite(r.sprite, r.y, r.x);
    start_sound(Sound::rocket_explosion);
  }
}

void Shooter::destroy_rocket() {
  Object& r = rocket();
  start_sound(Sound::rocket_explosion);
  r.flags |= flag::hit;
  r.blink = rocket_explosion_steps;
  // Ends the waiting cycle of the launch, so that hold_update keeps the hold through
  // recompute_hold until the explosion is over.
  s.start_delay = 0;
  // Losing a rocket slows the sweeps by as much as one destroyed enemy speeds them up, but not
  // beyond the slowest interval.
  s.sweep_interval =
      static_cast<std::uint16_t>(std::min(slowest_sweep, s.sweep_interval + sweep_change));
  s.hold_play = 1;
}

// The shot's aux_byte remembers the last state of the space bar and aux counts down to the next
// automatic shot. A new press fires at once if no shot is flying; a bar kept down fires again 600
// passes after remove_shot armed the count. Any change of the bar cancels the count.
void Shooter::fire_control() {
  Object& sh = shot();
  const auto space = static_cast<std::uint8_t>(s.held_keys & key::space);
  if (space != sh.aux_byte) {
    sh.aux = 0;
    sh.aux_byte = space;
    if (space && !(sh.flags & flag::active)) fire();
  } else if (space && sh.aux != 0) {
    if (--sh.aux == 0) fire();
  }
}

void Shooter::fire() {
  const Object& r = rocket();
  if (!(r.flags & flag::active) || (r.flags & flag::hit) || r.y < lowest_firing_line) return;
  s.start_delay = 0;
  // Called before the shot becomes active, so the new shot does not itself bring on a hold; bombs
  // or a ufo in the air do.
  recompute_hold();
  Object& sh = shot();
  sh.aux = 0;
  sh.flags |= flag::active;
  sh.y = r.y - 10;
  sh.x = r.x + 3;
  advance_frame(sh);
  draw_sprite(sh.sprite, sh.y, sh.x);
  start_sound(Sound::fire);
}

void Shooter::remove_shot() {
  Object& sh = shot();
  erase_sprite(sh.sprite, sh.y, sh.x);
  sh.flags = static_cast<std::uint8_t>(sh.flags & ~flag::active);
  sh.aux = autofire_passes;
}

void Shooter::shot_step() {
  if (s.timers.shot > 0) return;
  s.timers.shot = static_cast<std::int16_t>(level.shot_interval);
  Object& sh = shot();
  if (!(sh.flags & flag::active)) return;
  advance_frame(sh);
  if (sh.y <= rocket_top) {
    remove_shot();
    return;
  }
  const auto hit = step_up(sh.sprite, sh.y, sh.x);
  --sh.y;
  if (hit) handle_shot_hit(*hit);
}

bool Shooter::formation_step() {
  if (!(s.move_flags & move::first_descent) && s.timers.sweep > 0) return false;
  if (--s.sweep_slot >= 0) {
    enemy_step();
    return false;
  }
  // A new sweep: turn at the bottom of a descent, descend at a side edge.
  if (s.move_flags & move::down) {
    if (s.edge_flags & edge::line182) return true;
    bool turn = (s.edge_flags & edge::line164) != 0;
    if (!turn) turn = --s.down_sweeps == 0;
    if (turn)
      s.move_flags = static_cast<std::uint8_t>((s.move_flags & ~move::first_descent) ^ 0x07);
  } else if (s.edge_flags & (edge::right | edge::left)) {
    s.edge_flags = static_cast<std::uint8_t>(s.edge_flags & ~(edge::right | edge::left));
    if (s.edge_flags & edge::line164) {
      s.down_sweeps = 32;
      // If the flag stayed set, the next sweep would turn at once instead of going on down.
      s.edge_flags = static_cast<std::uint8_t>(s.edge_flags & ~edge::line164);
    } else {
      s.down_sweeps = 8;
    }
    s.move_flags |= move::down;
  }
  s.sweep_next = 0;
  s.timers.sweep = static_cast<std::int16_t>(s.sweep_interval);
  s.sweep_slot = enemy_count;
  start_sound_if_idle(Sound::march);
  return false;
}

void Shooter::enemy_step() {
  int slot = s.sweep_next;
  // Enemies that are gone or exploding are passed over, each at the cost of one count.
  while (slot < enemy_count && (enemy(slot).flags & (flag::active | flag::hit)) != flag::active) {
    ++slot;
    if (--s.sweep_slot < 0 || slot >= enemy_count) {
      // A sweep may end on missing enemies; the stored slot stays a valid index until the next
      // sweep resets it.
      s.sweep_next = static_cast<std::uint8_t>(std::min(slot, enemy_count - 1));
      return;
    }
  }
  if (slot >= enemy_count) return;
  Object& e = enemy(slot);
  next_frame(e);
  std::optional<HitPoint> hit;
  if (s.move_flags & move::down) {
    hit = step_down(e.sprite, e.y, e.x);
    ++e.y;
    // Rows are 18 lines apart, so the row above reaches 164 in the same sweep in which the lowest
    // reaches 182. Lower rows have higher slots and move later, so their line182 replaces the
    // line164 set before it.
    if (e.y == line164)
      s.edge_flags = edge::line164;
    else if (e.y >= line182)
      s.edge_flags = edge::line182;
  } else if (s.move_flags & move::left) {
    hit = step_left(e.sprite, e.y, e.x);
    --e.x;
    if (e.x == 0) s.edge_flags |= edge::left;
  } else {
    hit = step_right(e.sprite, e.y, e.x);
    ++e.x;
    if (e.x >= 73) s.edge_flags |= edge::right;
  }
  if (e.flags & flag::front) bomb_drop(e);
  if (hit) handle_enemy_hit(first_enemy + slot, *hit);
  s.sweep_next = static_cast<std::uint8_t>(slot + 1);
}

// Uses up the whole reserve: each rocket is launched only to explode, and with two in reserve
// three explosions are seen. The loop steps the rocket itself because play_pass is not running
// meanwhile.
bool Shooter::invasion() {
  destroy_rocket();
  for (;;) {
    while (rocket().flags != 0) {
      rocket_step();
      flush_keys();
      await_tick();
    }
    if (!launch_rocket()) return true;
    destroy_rocket();
  }
}

void Shooter::bomb_drop(const Object& e) {
  if (s.timers.drop > 0) return;
  // The timer is set again before the other tests, so a drop refused for distance, height or lack
  // of a free bomb still uses up the chance.
  s.timers.drop = static_cast<std::int16_t>(random() & level.bomb_mask);
  if (s.bombs_flying >= bomb_count || std::abs(rocket().x - e.x) > 25 || e.y >= line164) return;
  for (int i = 0; i < bomb_count; ++i) {
    Object& b = objects[static_cast<std::size_t>(first_bomb + i)];
    if (b.flags != 0) continue;
    b.y = e.y + 16;
    b.x = e.x + random_range(0, 5);
    b.sprite = SpriteId::bomb_a;
    b.flags = flag::active;
    // The bomb is not drawn here; its first step in bomb_step does that.
    ++s.bombs_flying;
    return;
  }
}

void Shooter::bomb_step() {
  if (s.timers.bomb > 0) return;
  // Stands behind the timer test, so the autopilot acts at the pace of the bombs.
  if (demo_mode) run_autopilot();
  s.timers.bomb = static_cast<std::int16_t>(level.bomb_interval);
  for (int i = first_bomb; i < first_bomb + bomb_count; ++i) {
    Object& b = objects[static_cast<std::size_t>(i)];
    if (!(b.flags & flag::active)) continue;
    // Tested before the step, so a bomb is erased where it was last drawn.
    if (b.y >= 193) {
      remove_bomb(i);
      continue;
    }
    advance_frame(b);
    const auto hit = step_down(b.sprite, b.y, b.x);
    ++b.y;
    if (hit) handle_bomb_hit(i, *hit);
  }
}

void Shooter::remove_bomb(int index) {
  Object& b = objects[static_cast<std::size_t>(index)];
  b.flags = 0;
  --s.bombs_flying;
  erase_sprite(b.sprite, b.y, b.x);
}

// Runs only in passes without a hold and counts every second one, so a timer of 11000 lasts about
// 22000 such passes.
void Shooter::ufo_spawn_countdown() {
  Object& u = ufo();
  if (u.flags != 0) return;
  u.aux_byte ^= 1;
  if (u.aux_byte == 0) return;  // every second pass
  if (--u.timer != 0) return;
  u.timer = random_range(ufo_spawn_low, ufo_spawn_high);
  u.flags = flag::active;
  const std::uint16_t r = random();
  if (r & 1) {
    u.direction = 1;
    u.x = 0;
  } else {
    u.direction = -1;
    u.x = 74;
  }
  u.y = 18;
  u.sprite = (r & 4) ? SpriteId::ufo_large_a : SpriteId::ufo_small_a;
  u.points = random_range(40, 180);
}

// After a hit the count runs from 19 down to 0, showing the points on odd values and the explosion
// on even ones. The score is added only in the step after that, when the ufo disappears.
void Shooter::ufo_step() {
  if (s.timers.ufo > 0) return;
  Object& u = ufo();
  if (u.flags & flag::hit) {
    s.timers.ufo = 75;
    const int left = u.aux - 1;
    if (left < 0) {
      add_score(u.points);
      u.flags = 0;
      erase_sprite(u.sprite, u.y, u.x);
      return;
    }
    u.aux = static_cast<std::uint16_t>(left);
    if (left % 2 == 0) {
      next_frame(u);
      draw_sprite(u.sprite, u.y, u.x);
    } else {
      draw_number(u.points, u.x * 4, u.y);
      start_sound(Sound::ufo_explosion);
    }
    return;
  }
  advance_frame(u);
  s.timers.ufo = 40;
  if (!(u.flags & flag::active)) return;
  if ((u.direction < 0 && u.x == 0) || (u.direction > 0 && u.x >= 74)) {
    u.flags = 0;  // it has left the screen
    erase_sprite(u.sprite, u.y, u.x);
    return;
  }
  const auto hit = u.direction > 0 ? step_right(u.sprite, u.y, u.x) : step_left(u.sprite, u.y, u.x);
  u.x += u.direction;
  if (hit)
    handle_ufo_hit(*hit);
  else
    start_sound_if_idle(Sound::ufo_hum);
}

void Shooter::hit_ufo() {
  Object& u = ufo();
  start_sound(Sound::ufo_explosion);
  s.timers.ufo = 160;
  // Without the active flag find_object_at no longer finds the ufo, while the hit flag keeps the
  // hold and prevents a new one from starting.
  u.flags = static_cast<std::uint8_t>((u.flags & ~flag::active) | flag::hit);
  u.aux = 20;
  u.sprite = SpriteId::explosion_a;
  draw_sprite(u.sprite, u.y, u.x);
}

void Shooter::destroy_enemy(int index) {
  Object& e = objects[static_cast<std::size_t>(index)];
  // An exploding enemy keeps its active flag and can be hit again. This test stops it from scoring
  // twice or being linked into the list twice.
  if (e.flags & flag::hit) return;
  s.sweep_interval = static_cast<std::uint16_t>(
      std::max(level.fastest_sweep, static_cast<int>(s.sweep_interval) - sweep_change));
  e.link = 0;
  // Exploding enemies form a list through link, with new ones added at the tail. Index 0 means an
  // empty list or its end, so no enemy may have that index.
  if (s.explosion_head == 0)
    s.explosion_head = static_cast<std::uint8_t>(index);
  else
    objects[s.explosion_tail].link = index;
  s.explosion_tail = static_cast<std::uint8_t>(index);
  start_sound(Sound::enemy_explosion);
  e.timer = explosion_step_passes;
  e.blink = enemy_explosion_steps;
  e.flags |= flag::hit;
  add_score(e.points);
}

// Each enemy counts 55 passes per step. Its blink value goes from 6 to 0, erased on even and drawn
// on odd values, with the explosion sprite from 4 on; the eighth step removes it, after about 440
// passes.
void Shooter::explosion_step() {
  int previous = 0;
  for (int i = s.explosion_head; i != 0;) {
    Object& e = objects[static_cast<std::size_t>(i)];
    const int next = e.link;
    if (--e.timer > 0) {
      previous = i;
      i = next;
      continue;
    }
    if (--e.blink < 0) {
      finish_explosion(i, previous);
      return;
    }
    if (e.blink == 4) {
      e.sprite = SpriteId::explosion_a;
      next_frame(e);
    } else if (e.blink < 4) {
      next_frame(e);
    }
    e.timer = explosion_step_passes;
    if (e.blink % 2 == 0) {
      erase_sprite(e.sprite, e.y, e.x);
    } else {
      draw_sprite(e.sprite, e.y, e.x);
      start_sound(Sound::enemy_explosion);
    }
    previous = i;
    i = next;
  }
}

void Shooter::finish_explosion(int index, int previous) {
  Object& e = objects[static_cast<std::size_t>(index)];
  if (previous == 0)
    s.explosion_head = static_cast<std::uint8_t>(e.link);
  else
    objects[static_cast<std::size_t>(previous)].link = e.link;
  // When the last entry goes, the one before it becomes the tail, or 0 if the list is now empty.
  if (s.explosion_tail == index) s.explosion_tail = static_cast<std::uint8_t>(previous);
  e.link = 0;
  if (e.flags & flag::front) {
    // The nearest living enemy above in the same column takes over the bombs.
    for (int slot = index - first_enemy - enemy_columns; slot >= 0; slot -= enemy_columns) {
      // An enemy that is itself exploding is still active and may receive the flag; it passes it
      // on when its own explosion ends.
      if (enemy(slot).flags & flag::active) {
        enemy(slot).flags |= flag::front;
        break;
      }
    }
  }
  e.flags = 0;
  // The hold lets shot, bombs and ufo finish before play_pass sets up the next wave.
  if (--s.enemies_left == 0) s.hold_play = 1;
}

void Shooter::remove_all_towers() {
  for (int i = first_tower; i < first_tower + tower_count; ++i) {
    Object& t = objects[static_cast<std::size_t>(i)];
    t.flags = 0;
    erase_sprite(t.sprite, t.y, t.x);
  }
}

void Shooter::add_score(int points) {
  s.score = static_cast<std::uint16_t>(s.score + points);
  draw_number(s.score, 0, 4);
  s.bonus_count = static_cast<std::uint16_t>(s.bonus_count + points);
  if (s.bonus_count >= bonus_units) {
    // The rest is carried over: 1990 and 15 more give a rocket and leave 5.
    s.bonus_count = static_cast<std::uint16_t>(s.bonus_count - bonus_units);
    blink_text({colour_of_bonus_texts, 3, 17, "BONUS"}, 18, Sound::bonus);
    add_reserve_rocket();
  }
}

// The box test uses lines for y and byte columns for x, as the steps report them. The mover is
// left out because its own box may contain the point; where boxes overlap, the lowest index wins.
int Shooter::find_object_at(HitPoint point, int mover) const {
  for (int i = 0; i < object_count; ++i) {
    const Object& o = objects[static_cast<std::size_t>(i)];
    if (i == mover || !(o.flags & flag::active)) continue;
    const Sprite& sp = sprites[o.sprite];
    if (point.y >= o.y && point.y < o.y + sp.height && point.x >= o.x && point.x < o.x + sp.width)
      return i;
  }
  return -1;
}

Kind Shooter::kind_at(HitPoint point, int mover) const {
  const int i = find_object_at(point, mover);
  return i < 0 ? Kind::none : objects[static_cast<std::size_t>(i)].kind;
}

void Shooter::handle_rocket_hit(HitPoint point) {
  const int found = find_object_at(point, rocket_index);
  // Pixels that belong to no active object, such as the score or a reserve icon, have no effect.
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::enemy:
      destroy_enemy(found);
      destroy_rocket();
      break;
    case Kind::bomb:
      remove_bomb(found);
      destroy_rocket();
      break;
    case Kind::ufo:
      hit_ufo();
      destroy_rocket();
      break;
    case Kind::tower:
      // The tower stalls the rocket for four intervals.
      s.timers.rocket = static_cast<std::int16_t>(s.timers.rocket + 4 * level.rocket_interval);
      start_sound(Sound::bump);
      break;
    default:
      break;
  }
}

void Shooter::handle_shot_hit(HitPoint point) {
  const int found = find_object_at(point, shot_index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::enemy:
      destroy_enemy(found);
      remove_shot();
      break;
    case Kind::bomb:
      remove_bomb(found);
      start_sound(Sound::clink);
      remove_shot();
      break;
    case Kind::ufo:
      hit_ufo();
      remove_shot();
      break;
    case Kind::tower:
      start_sound(Sound::clink);
      remove_shot();
      break;
    default:
      break;
  }
}

void Shooter::handle_enemy_hit(int index, HitPoint point) {
  const int found = find_object_at(point, index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::rocket:
      destroy_rocket();
      destroy_enemy(index);
      break;
    case Kind::shot:
      remove_shot();
      destroy_enemy(index);
      break;
    case Kind::tower:
      // One enemy touching one tower clears them all, and they stay away until new_wave sets them
      // up again.
      remove_all_towers();
      break;
    default:
      break;
  }
}

void Shooter::handle_bomb_hit(int index, HitPoint point) {
  const int found = find_object_at(point, index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::rocket:
      destroy_rocket();
      remove_bomb(index);
      break;
    case Kind::shot:
      remove_shot();
      remove_bomb(index);
      break;
    case Kind::enemy:
    case Kind::tower:
      remove_bomb(index);
      break;
    default:
      break;
  }
}

void Shooter::handle_ufo_hit(HitPoint point) {
  const int found = find_object_at(point, ufo_index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::rocket:
      destroy_rocket();
      hit_ufo();
      break;
    case Kind::shot:
      hit_ufo();
      remove_shot();
      break;
    case Kind::enemy: {
      Object& u = ufo();  // it meets an enemy and leaves without points
      u.flags = 0;
      erase_sprite(u.sprite, u.y, u.x);
      break;
    }
    default:
      break;
  }
}

}  // namespace raketenflug
