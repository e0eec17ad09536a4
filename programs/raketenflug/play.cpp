// Play: the object table, waves and the formation's sweeps, the rocket, shot, bombs, ufo
// and towers, what every collision means, scoring and the hold logic.

#include <algorithm>
#include <cstdlib>

#include "raketenflug/shooter.h"

namespace raketenflug {

namespace {

constexpr int enemy_rows = 5;
constexpr int enemy_columns = 9;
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
constexpr int bonus_units = 2000;
constexpr std::uint16_t ufo_spawn_low = 11000, ufo_spawn_high = 40000;
constexpr int rocket_top = 18, rocket_bottom = 183, rocket_right = 74;
constexpr int lowest_firing_line = 35;
constexpr int line164 = 164, line182 = 182;

}  // namespace

void Shooter::advanceFrame(Object& o) {
  if (--o.animCount == 0) {
    o.animCount = o.animPeriod;
    o.sprite = sprites[o.sprite].next;
  }
}

void Shooter::startGame() {
  zeroState();
  Object& sh = shot();
  sh.flags = 0;
  sh.auxByte = 0;
  sh.aux = 0;
  sh.sprite = SpriteId::shotA;
  Object& u = ufo();
  u.flags = 0;
  u.timer = randomRange(ufo_spawn_low, ufo_spawn_high);
  Object& r = rocket();
  r.flags = 0;
  r.link = first_icon_x;
  r.sprite = SpriteId::rocketA;
  r.auxByte = 0;
  for (int i = 0; i < bomb_count; ++i) objects[static_cast<std::size_t>(first_bomb + i)].flags = 0;
  s.bombsFlying = 0;
  s.timers.drop = static_cast<std::int16_t>(random() & level.bombMask);
  for (int i = 0; i < level.rockets; ++i) addReserveRocket();
}

void Shooter::addReserveRocket() {
  Object& r = rocket();
  if (r.auxByte >= max_reserve) return;
  ++r.auxByte;
  drawSprite(r.sprite, 0, r.link / 4);
  r.link += icon_spacing;
}

PassResult Shooter::playPass() {
  const pc::Ticks started = machine.now();
  // 1. Pause: the timers stand still while Scroll Lock is toggled on.
  while (s.toggledKeys & key::scroll_lock) {
    const Timers saved = s.timers;
    while (s.toggledKeys & key::scroll_lock) {
      flushKeys();
      awaitTick();
    }
    s.timers = saved;
  }
  // 2. Esc abandons the game.
  if (s.heldKeys & key::esc) return PassResult::abandoned;
  // 3. What the hold stops.
  if (!s.holdPlay) {
    if (s.enemiesLeft == 0) newWave();
    if (rocket().flags == 0 && !launchRocket()) return PassResult::gameOver;
    ufoSpawnCountdown();
    if (formationStep()) {
      invasion();
      return PassResult::gameOver;
    }
  }
  // 4. What moves on its own timer.
  fireControl();
  rocketStep();
  shotStep();
  bombStep();
  ufoStep();
  explosionStep();
  // 5. Typed keys: only Ctrl-C means anything.
  if (const auto k = pollKey(); k && k->interrupted) return PassResult::programEnd;
  // 6.
  holdUpdate();
  const pc::Ticks spent = machine.now() - started;
  if (spent < main_loop_pass) machine.charge(main_loop_pass - spent);
  return PassResult::goOn;
}

void Shooter::recomputeHold() {
  s.holdPlay = (shot().flags & flag::active) || s.bombsFlying != 0 || ufo().flags != 0 ||
               (rocket().flags & flag::hit);
}

void Shooter::holdUpdate() {
  if (s.startDelay != 0) {
    if (--s.startDelay == 0) {
      s.startDelay = start_delay_passes;
      s.holdPlay = 0;
    } else {
      s.holdPlay = 1;
    }
  } else if (s.holdPlay) {
    recomputeHold();
  }
}

void Shooter::newWave() {
  ++s.wave;
  setScheme(s.wave);
  s.sweepNext = 0;
  s.sweepSlot = 0;
  s.sweepInterval = slowest_sweep;
  s.explosionHead = s.explosionTail = 0;
  s.moveFlags = move::first_descent | move::down | move::right;
  s.edgeFlags = 0;
  s.enemiesLeft = enemy_count;
  if (s.descentDepth < 66) s.descentDepth = static_cast<std::uint8_t>(s.descentDepth + 5);
  s.downSweeps = s.descentDepth;
  for (int row = 0; row < enemy_rows; ++row) {
    for (int column = 0; column < enemy_columns; ++column) {
      Object& e = enemy(row * enemy_columns + column);
      e.y = 36 + 18 * row;
      e.x = (40 + 28 * column) / 4;
      e.sprite = row_sprites[row] + (column % 2);
      e.points = row_points[row];
      e.flags = flag::active | (row == enemy_rows - 1 ? flag::front : 0);
      e.link = 0;
      drawSprite(e.sprite, e.y, e.x);
    }
  }
  for (int k = 0; k < tower_count; ++k) {
    Object& t = objects[static_cast<std::size_t>(first_tower + k)];
    t.y = 160;
    t.x = (48 + 52 * k) / 4;
    t.sprite = SpriteId::tower;
    t.flags = flag::active;
    drawSprite(t.sprite, t.y, t.x);
  }
}

bool Shooter::launchRocket() {
  Object& r = rocket();
  if (r.auxByte == 0) return false;
  --r.auxByte;
  r.link -= icon_spacing;
  r.y = 0;
  r.x = r.link / 4;
  // The rocket slides down out of its icon while everything else stands still.
  for (int step = 0; step < launch_steps; ++step) {
    while (s.timers.rocket >= 0) awaitTick();
    s.timers.rocket = launch_step_ticks;
    advanceFrame(r);
    stepDown(r.sprite, r.y, r.x);
    ++r.y;
  }
  r.flags = flag::active;
  s.startDelay = 1;
  s.holdPlay = 1;
  return true;
}

void Shooter::rocketStep() {
  Object& r = rocket();
  if (s.timers.rocket > 0) return;
  advanceFrame(r);
  if (r.flags & flag::hit) {
    rocketExplosionStep();
    return;
  }
  s.timers.rocket = static_cast<std::int16_t>(level.rocketInterval);
  if (!(r.flags & flag::active)) return;
  const int oldY = r.y, oldX = r.x;
  r.aux = static_cast<std::uint16_t>(oldY << 8 | oldX);
  const std::uint8_t held = s.heldKeys;
  auto halveTimer = [&] { s.timers.rocket = static_cast<std::int16_t>(s.timers.rocket / 2); };
  std::optional<HitPoint> hit;
  if ((held & key::left) && r.x > 0) {
    hit = stepLeft(r.sprite, r.y, r.x);
    --r.x;
    if (hit) return handleRocketHit(*hit);
  }
  if ((held & key::right) && r.x < rocket_right) {
    hit = stepRight(r.sprite, r.y, r.x);
    ++r.x;
    if (hit) return handleRocketHit(*hit);
  }
  if ((held & key::up) && r.y > rocket_top) {
    halveTimer();
    hit = stepUp(r.sprite, r.y, r.x);
    --r.y;
    if (hit) return handleRocketHit(*hit);
  }
  if ((held & key::down) && r.y < rocket_bottom) {
    halveTimer();
    hit = stepDown(r.sprite, r.y, r.x);
    ++r.y;
    if (hit) return handleRocketHit(*hit);
  }
  if (r.y == oldY && r.x == oldX) drawSprite(r.sprite, r.y, r.x);
}

void Shooter::rocketExplosionStep() {
  Object& r = rocket();
  s.timers.rocket = rocket_explosion_ticks;
  if (--r.blink < 0) {
    r.flags = 0;
    setBackground(s.wave & 1);
    return;
  }
  setBackground(r.blink);
  if (r.blink % 2 == 0) {
    eraseSprite(r.sprite, r.y, r.x);
  } else {
    drawSprite(r.sprite, r.y, r.x);
    startSound(Sound::rocketExplosion);
  }
}

void Shooter::destroyRocket() {
  Object& r = rocket();
  startSound(Sound::rocketExplosion);
  r.flags |= flag::hit;
  r.blink = rocket_explosion_steps;
  s.startDelay = 0;
  s.sweepInterval =
      static_cast<std::uint16_t>(std::min(slowest_sweep, s.sweepInterval + sweep_change));
  s.holdPlay = 1;
}

void Shooter::fireControl() {
  Object& sh = shot();
  const auto space = static_cast<std::uint8_t>(s.heldKeys & key::space);
  if (space != sh.auxByte) {
    sh.aux = 0;
    sh.auxByte = space;
    if (space && !(sh.flags & flag::active)) fire();
  } else if (space && sh.aux != 0) {
    if (--sh.aux == 0) fire();
  }
}

void Shooter::fire() {
  const Object& r = rocket();
  if (!(r.flags & flag::active) || (r.flags & flag::hit) || r.y < lowest_firing_line) return;
  s.startDelay = 0;
  recomputeHold();
  Object& sh = shot();
  sh.aux = 0;
  sh.flags |= flag::active;
  sh.y = r.y - 10;
  sh.x = r.x + 3;
  advanceFrame(sh);
  drawSprite(sh.sprite, sh.y, sh.x);
  startSound(Sound::fire);
}

void Shooter::removeShot() {
  Object& sh = shot();
  eraseSprite(sh.sprite, sh.y, sh.x);
  sh.flags = static_cast<std::uint8_t>(sh.flags & ~flag::active);
  sh.aux = autofire_passes;
}

void Shooter::shotStep() {
  if (s.timers.shot > 0) return;
  s.timers.shot = static_cast<std::int16_t>(level.shotInterval);
  Object& sh = shot();
  if (!(sh.flags & flag::active)) return;
  advanceFrame(sh);
  if (sh.y <= rocket_top) {
    removeShot();
    return;
  }
  const auto hit = stepUp(sh.sprite, sh.y, sh.x);
  --sh.y;
  if (hit) handleShotHit(*hit);
}

bool Shooter::formationStep() {
  if (!(s.moveFlags & move::first_descent) && s.timers.sweep > 0) return false;
  if (--s.sweepSlot >= 0) {
    enemyStep();
    return false;
  }
  // A new sweep: turn at the bottom of a descent, descend at a side edge.
  if (s.moveFlags & move::down) {
    if (s.edgeFlags & edge::line182) return true;
    bool turn = (s.edgeFlags & edge::line164) != 0;
    if (!turn) turn = --s.downSweeps == 0;
    if (turn) s.moveFlags = static_cast<std::uint8_t>((s.moveFlags & ~move::first_descent) ^ 0x07);
  } else if (s.edgeFlags & (edge::right | edge::left)) {
    s.edgeFlags = static_cast<std::uint8_t>(s.edgeFlags & ~(edge::right | edge::left));
    if (s.edgeFlags & edge::line164) {
      s.downSweeps = 32;
      s.edgeFlags = static_cast<std::uint8_t>(s.edgeFlags & ~edge::line164);
    } else {
      s.downSweeps = 8;
    }
    s.moveFlags |= move::down;
  }
  s.sweepNext = 0;
  s.timers.sweep = static_cast<std::int16_t>(s.sweepInterval);
  s.sweepSlot = enemy_count;
  startSoundIfIdle(Sound::march);
  return false;
}

void Shooter::enemyStep() {
  int slot = s.sweepNext;
  // Enemies that are gone or exploding are passed over, each at the cost of one count.
  while (slot < enemy_count && (enemy(slot).flags & (flag::active | flag::hit)) != flag::active) {
    ++slot;
    if (--s.sweepSlot < 0 || slot >= enemy_count) {
      s.sweepNext = static_cast<std::uint8_t>(std::min(slot, enemy_count - 1));
      return;
    }
  }
  if (slot >= enemy_count) return;
  Object& e = enemy(slot);
  nextFrame(e);
  std::optional<HitPoint> hit;
  if (s.moveFlags & move::down) {
    hit = stepDown(e.sprite, e.y, e.x);
    ++e.y;
    if (e.y == line164)
      s.edgeFlags = edge::line164;
    else if (e.y >= line182)
      s.edgeFlags = edge::line182;
  } else if (s.moveFlags & move::left) {
    hit = stepLeft(e.sprite, e.y, e.x);
    --e.x;
    if (e.x == 0) s.edgeFlags |= edge::left;
  } else {
    hit = stepRight(e.sprite, e.y, e.x);
    ++e.x;
    if (e.x >= 73) s.edgeFlags |= edge::right;
  }
  if (e.flags & flag::front) bombDrop(e);
  if (hit) handleEnemyHit(first_enemy + slot, *hit);
  s.sweepNext = static_cast<std::uint8_t>(slot + 1);
}

bool Shooter::invasion() {
  destroyRocket();
  for (;;) {
    while (rocket().flags != 0) {
      rocketStep();
      flushKeys();
      awaitTick();
    }
    if (!launchRocket()) return true;
    destroyRocket();
  }
}

void Shooter::bombDrop(const Object& e) {
  if (s.timers.drop > 0) return;
  s.timers.drop = static_cast<std::int16_t>(random() & level.bombMask);
  if (s.bombsFlying >= bomb_count || std::abs(rocket().x - e.x) > 25 || e.y >= line164) return;
  for (int i = 0; i < bomb_count; ++i) {
    Object& b = objects[static_cast<std::size_t>(first_bomb + i)];
    if (b.flags != 0) continue;
    b.y = e.y + 16;
    b.x = e.x + randomRange(0, 5);
    b.sprite = SpriteId::bombA;
    b.flags = flag::active;
    ++s.bombsFlying;
    return;
  }
}

void Shooter::bombStep() {
  if (s.timers.bomb > 0) return;
  if (demoMode) runAutopilot();
  s.timers.bomb = static_cast<std::int16_t>(level.bombInterval);
  for (int i = first_bomb; i < first_bomb + bomb_count; ++i) {
    Object& b = objects[static_cast<std::size_t>(i)];
    if (!(b.flags & flag::active)) continue;
    if (b.y >= 193) {
      removeBomb(i);
      continue;
    }
    advanceFrame(b);
    const auto hit = stepDown(b.sprite, b.y, b.x);
    ++b.y;
    if (hit) handleBombHit(i, *hit);
  }
}

void Shooter::removeBomb(int index) {
  Object& b = objects[static_cast<std::size_t>(index)];
  b.flags = 0;
  --s.bombsFlying;
  eraseSprite(b.sprite, b.y, b.x);
}

void Shooter::ufoSpawnCountdown() {
  Object& u = ufo();
  if (u.flags != 0) return;
  u.auxByte ^= 1;
  if (u.auxByte == 0) return;  // every second pass
  if (--u.timer != 0) return;
  u.timer = randomRange(ufo_spawn_low, ufo_spawn_high);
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
  u.sprite = (r & 4) ? SpriteId::ufoLargeA : SpriteId::ufoSmallA;
  u.points = randomRange(40, 180);
}

void Shooter::ufoStep() {
  if (s.timers.ufo > 0) return;
  Object& u = ufo();
  if (u.flags & flag::hit) {
    s.timers.ufo = 75;
    const int left = u.aux - 1;
    if (left < 0) {
      addScore(u.points);
      u.flags = 0;
      eraseSprite(u.sprite, u.y, u.x);
      return;
    }
    u.aux = static_cast<std::uint16_t>(left);
    if (left % 2 == 0) {
      nextFrame(u);
      drawSprite(u.sprite, u.y, u.x);
    } else {
      drawNumber(u.points, u.x * 4, u.y);
      startSound(Sound::ufoExplosion);
    }
    return;
  }
  advanceFrame(u);
  s.timers.ufo = 40;
  if (!(u.flags & flag::active)) return;
  if ((u.direction < 0 && u.x == 0) || (u.direction > 0 && u.x >= 74)) {
    u.flags = 0;  // it has left the screen
    eraseSprite(u.sprite, u.y, u.x);
    return;
  }
  const auto hit = u.direction > 0 ? stepRight(u.sprite, u.y, u.x) : stepLeft(u.sprite, u.y, u.x);
  u.x += u.direction;
  if (hit)
    handleUfoHit(*hit);
  else
    startSoundIfIdle(Sound::ufoHum);
}

void Shooter::hitUfo() {
  Object& u = ufo();
  startSound(Sound::ufoExplosion);
  s.timers.ufo = 160;
  u.flags = static_cast<std::uint8_t>((u.flags & ~flag::active) | flag::hit);
  u.aux = 20;
  u.sprite = SpriteId::explosionA;
  drawSprite(u.sprite, u.y, u.x);
}

void Shooter::destroyEnemy(int index) {
  Object& e = objects[static_cast<std::size_t>(index)];
  if (e.flags & flag::hit) return;
  s.sweepInterval = static_cast<std::uint16_t>(
      std::max(level.fastestSweep, static_cast<int>(s.sweepInterval) - sweep_change));
  e.link = 0;
  if (s.explosionHead == 0)
    s.explosionHead = static_cast<std::uint8_t>(index);
  else
    objects[s.explosionTail].link = index;
  s.explosionTail = static_cast<std::uint8_t>(index);
  startSound(Sound::enemyExplosion);
  e.timer = explosion_step_passes;
  e.blink = enemy_explosion_steps;
  e.flags |= flag::hit;
  addScore(e.points);
}

void Shooter::explosionStep() {
  int previous = 0;
  for (int i = s.explosionHead; i != 0;) {
    Object& e = objects[static_cast<std::size_t>(i)];
    const int next = e.link;
    if (--e.timer > 0) {
      previous = i;
      i = next;
      continue;
    }
    if (--e.blink < 0) {
      finishExplosion(i, previous);
      return;
    }
    if (e.blink == 4) {
      e.sprite = SpriteId::explosionA;
      nextFrame(e);
    } else if (e.blink < 4) {
      nextFrame(e);
    }
    e.timer = explosion_step_passes;
    if (e.blink % 2 == 0) {
      eraseSprite(e.sprite, e.y, e.x);
    } else {
      drawSprite(e.sprite, e.y, e.x);
      startSound(Sound::enemyExplosion);
    }
    previous = i;
    i = next;
  }
}

void Shooter::finishExplosion(int index, int previous) {
  Object& e = objects[static_cast<std::size_t>(index)];
  if (previous == 0)
    s.explosionHead = static_cast<std::uint8_t>(e.link);
  else
    objects[static_cast<std::size_t>(previous)].link = e.link;
  if (s.explosionTail == index) s.explosionTail = static_cast<std::uint8_t>(previous);
  e.link = 0;
  if (e.flags & flag::front) {
    // The nearest living enemy above in the same column takes over the bombs.
    for (int slot = index - first_enemy - enemy_columns; slot >= 0; slot -= enemy_columns) {
      if (enemy(slot).flags & flag::active) {
        enemy(slot).flags |= flag::front;
        break;
      }
    }
  }
  e.flags = 0;
  if (--s.enemiesLeft == 0) s.holdPlay = 1;
}

void Shooter::removeAllTowers() {
  for (int i = first_tower; i < first_tower + tower_count; ++i) {
    Object& t = objects[static_cast<std::size_t>(i)];
    t.flags = 0;
    eraseSprite(t.sprite, t.y, t.x);
  }
}

void Shooter::addScore(int points) {
  s.score = static_cast<std::uint16_t>(s.score + points);
  drawNumber(s.score, 0, 4);
  s.bonusCount = static_cast<std::uint16_t>(s.bonusCount + points);
  if (s.bonusCount >= bonus_units) {
    s.bonusCount = static_cast<std::uint16_t>(s.bonusCount - bonus_units);
    blinkText({colourOfBonusTexts, 3, 17, "BONUS"}, 18, Sound::bonus);
    addReserveRocket();
  }
}

int Shooter::findObjectAt(HitPoint point, int mover) const {
  for (int i = 0; i < object_count; ++i) {
    const Object& o = objects[static_cast<std::size_t>(i)];
    if (i == mover || !(o.flags & flag::active)) continue;
    const Sprite& sp = sprites[o.sprite];
    if (point.y >= o.y && point.y < o.y + sp.height && point.x >= o.x && point.x < o.x + sp.width)
      return i;
  }
  return -1;
}

Kind Shooter::kindAt(HitPoint point, int mover) const {
  const int i = findObjectAt(point, mover);
  return i < 0 ? Kind::none : objects[static_cast<std::size_t>(i)].kind;
}

void Shooter::handleRocketHit(HitPoint point) {
  const int found = findObjectAt(point, rocket_index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::enemy:
      destroyEnemy(found);
      destroyRocket();
      break;
    case Kind::bomb:
      removeBomb(found);
      destroyRocket();
      break;
    case Kind::ufo:
      hitUfo();
      destroyRocket();
      break;
    case Kind::tower:
      // The tower stalls the rocket for four intervals.
      s.timers.rocket = static_cast<std::int16_t>(s.timers.rocket + 4 * level.rocketInterval);
      startSound(Sound::bump);
      break;
    default:
      break;
  }
}

void Shooter::handleShotHit(HitPoint point) {
  const int found = findObjectAt(point, shot_index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::enemy:
      destroyEnemy(found);
      removeShot();
      break;
    case Kind::bomb:
      removeBomb(found);
      startSound(Sound::clink);
      removeShot();
      break;
    case Kind::ufo:
      hitUfo();
      removeShot();
      break;
    case Kind::tower:
      startSound(Sound::clink);
      removeShot();
      break;
    default:
      break;
  }
}

void Shooter::handleEnemyHit(int index, HitPoint point) {
  const int found = findObjectAt(point, index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::rocket:
      destroyRocket();
      destroyEnemy(index);
      break;
    case Kind::shot:
      removeShot();
      destroyEnemy(index);
      break;
    case Kind::tower:
      removeAllTowers();
      break;
    default:
      break;
  }
}

void Shooter::handleBombHit(int index, HitPoint point) {
  const int found = findObjectAt(point, index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::rocket:
      destroyRocket();
      removeBomb(index);
      break;
    case Kind::shot:
      removeShot();
      removeBomb(index);
      break;
    case Kind::enemy:
    case Kind::tower:
      removeBomb(index);
      break;
    default:
      break;
  }
}

void Shooter::handleUfoHit(HitPoint point) {
  const int found = findObjectAt(point, ufo_index);
  if (found < 0) return;
  switch (objects[static_cast<std::size_t>(found)].kind) {
    case Kind::rocket:
      destroyRocket();
      hitUfo();
      break;
    case Kind::shot:
      hitUfo();
      removeShot();
      break;
    case Kind::enemy: {
      Object& u = ufo();  // it meets an enemy and leaves without points
      u.flags = 0;
      eraseSprite(u.sprite, u.y, u.x);
      break;
    }
    default:
      break;
  }
}

}  // namespace raketenflug
