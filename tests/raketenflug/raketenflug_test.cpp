// The shooter's frame, screen and play steps on an emulated PC without a frontend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/font.h"
#include "raketenflug/shooter.h"

namespace raketenflug {
namespace {

pc::MachineConfig colour_pc() {
  pc::MachineConfig config;
  config.character_rom = assets::character_rom();
  return config;
}

class ShooterTest : public ::testing::Test {
 protected:
  void SetUp() override { machine.video_bios().set_mode(pc::mode_graphics320); }

  // Which digits of the given pixel line are drawn from px on (stops at the first non-digit).
  std::string digits_at(int px, int py) {
    std::string out;
    for (int x = px / 4; x + 2 <= 80; x += 2) {
      bool matched = false;
      for (int d = 0; d < 10 && !matched; ++d) {
        const Sprite& sp = game.sprites[SpriteId::digit0 + d];
        bool same = true;
        for (int r = 0; r < sp.height && same; ++r)
          for (int b = 0; b < sp.width && same; ++b)
            same = game.screen_byte(py + r, x + b) == sp.at(r, b);
        if (same) {
          out += static_cast<char>('0' + d);
          matched = true;
        }
      }
      if (!matched) break;
    }
    return out;
  }

  pc::Machine machine{colour_pc()};
  Shooter game{machine};
};

TEST_F(ShooterTest, RandomMultipliesByFiveSwapsBytesAndNeverGivesZero) {
  struct Case {
    std::uint16_t state;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {0x0001, 0x0500},  // 5
      {0x0100, 0x0005},  // 0x0500 swapped
      {0x1234, 0x045B},  // 0x5B04 swapped
      {0x3334, 0x0400},  // 0x0004 swapped
  };
  for (const Case& c : cases) {
    game.random_state = c.state;
    EXPECT_EQ(game.random(), c.expected) << std::hex << c.state;
  }
  // 0 times 5 is 0: the reseed counter steps in, and goes on counting.
  game.random_state = 0;
  game.reseed_counter = 1;
  EXPECT_EQ(game.random(), 2);
  EXPECT_EQ(game.random_seed, 2);
  game.random_state = 0;
  EXPECT_EQ(game.random(), 3);
  // A long run never returns 0, and ranges stay within their bounds.
  game.random_state = 0x4711;
  for (int i = 0; i < 200000; ++i) {
    ASSERT_NE(game.random(), 0);
    const auto v = game.random_range(11000, 40000);
    ASSERT_GE(v, 11000);
    ASSERT_LE(v, 40000);
  }
}

TEST_F(ShooterTest, SequencerPlaysEveryPassOfAListThenFallsSilent) {
  game.start_sound(Sound::clink);  // 5 passes of 2/3900, 2/1000, 2/1500
  std::vector<std::uint32_t> divisors;
  for (int tick = 0; tick < 40 && game.s.sound_playing; ++tick) {
    game.tick_handler();
    if (game.s.timers.note == 2) divisors.push_back(machine.timer().divisor(2));
  }
  std::vector<std::uint32_t> expected;
  for (int pass = 0; pass < 5; ++pass) expected.insert(expected.end(), {3900, 1000, 1500});
  EXPECT_EQ(divisors, expected);
  EXPECT_EQ(game.s.sound_playing, 0);
  EXPECT_EQ(machine.timer().divisor(2), 4u);
}

TEST_F(ShooterTest, ARestOccupiesTheSequencerAndQSilencesNewSounds) {
  game.start_sound(Sound::ufo_hum);  // begins with a rest of 30 ticks
  game.tick_handler();
  EXPECT_EQ(machine.timer().divisor(2), 10u);
  for (int tick = 0; tick < 29; ++tick) game.tick_handler();
  game.start_sound_if_idle(Sound::march);
  EXPECT_EQ(game.s.sound_id, Sound::ufo_hum);
  // A new start_sound cuts in: its first note sounds one tick later.
  game.start_sound(Sound::fire);
  game.tick_handler();
  EXPECT_EQ(machine.timer().divisor(2), 1000u);
  // Sound off: the running list goes on, new ones are ignored.
  game.s.toggled_keys |= key::q;
  game.start_sound(Sound::bump);
  EXPECT_EQ(game.s.sound_id, Sound::fire);
}

TEST_F(ShooterTest, TimersCountBelowZeroAndHandOnEveryFiftiethTick) {
  game.s.tick_divider = 50;
  const std::uint32_t clock = machine.bios_tick_count();
  game.saved_timer = machine.bios_vector(pc::timer_vector);
  for (int tick = 0; tick < 100; ++tick) game.tick_handler();
  EXPECT_EQ(game.s.timers.rocket, -100);
  EXPECT_EQ(game.s.timers.note, -100);
  EXPECT_EQ(machine.bios_tick_count(), clock + 2);
}

TEST_F(ShooterTest, SteppingReportsTheLastNewlyCoveredByteInCopyingOrder) {
  // The shot (4x13, one byte wide) and the bomb (8x7, two bytes wide) at (y 50, x 10).
  struct Case {
    SpriteId sprite;
    char direction;
    std::vector<HitPoint> obstacles;
    std::optional<HitPoint> expected;
  };
  const std::vector<Case> cases = {
      {SpriteId::bomb_a, 'D', {{57, 10}, {57, 11}}, HitPoint{57, 11}},
      {SpriteId::bomb_a, 'D', {{56, 10}}, std::nullopt},  // already under the sprite
      {SpriteId::bomb_a, 'U', {{49, 10}}, HitPoint{49, 10}},
      {SpriteId::bomb_a, 'U', {{48, 10}}, std::nullopt},
      {SpriteId::shot_a, 'L', {{50, 9}, {62, 9}}, HitPoint{62, 9}},
      {SpriteId::shot_a, 'R', {{55, 11}, {51, 11}}, HitPoint{55, 11}},
      {SpriteId::shot_a, 'R', {{63, 11}}, std::nullopt},
      {SpriteId::bomb_a, 'R', {{52, 12}}, HitPoint{52, 12}},
  };
  for (const Case& c : cases) {
    game.clear_screen();
    game.draw_sprite(c.sprite, 50, 10);
    for (const HitPoint& o : c.obstacles) game.set_screen_byte(o.y, o.x, 0x55);
    std::optional<HitPoint> hit;
    switch (c.direction) {
      case 'D':
        hit = game.step_down(c.sprite, 50, 10);
        break;
      case 'U':
        hit = game.step_up(c.sprite, 50, 10);
        break;
      case 'L':
        hit = game.step_left(c.sprite, 50, 10);
        break;
      default:
        hit = game.step_right(c.sprite, 50, 10);
        break;
    }
    ASSERT_EQ(hit.has_value(), c.expected.has_value()) << c.direction;
    if (hit) {
      EXPECT_EQ(hit->y, c.expected->y) << c.direction;
      EXPECT_EQ(hit->x, c.expected->x) << c.direction;
    }
  }
}

TEST_F(ShooterTest, SteppingMovesTheWholePictureAndLeavesNothingBehind) {
  const Sprite& bomb = game.sprites[SpriteId::bomb_a];
  game.draw_sprite(SpriteId::bomb_a, 50, 10);
  game.step_down(SpriteId::bomb_a, 50, 10);
  game.step_right(SpriteId::bomb_a, 51, 10);
  game.step_up(SpriteId::bomb_a, 51, 11);
  game.step_left(SpriteId::bomb_a, 50, 11);
  for (int y = 40; y < 70; ++y)
    for (int x = 5; x < 20; ++x) {
      const bool inside = y >= 50 && y < 50 + bomb.height && x >= 10 && x < 10 + bomb.width;
      ASSERT_EQ(game.screen_byte(y, x), inside ? bomb.at(y - 50, x - 10) : 0) << y << "," << x;
    }
}

TEST_F(ShooterTest, NumbersShowFiveTimesTheScoreUnits) {
  struct Case {
    std::uint32_t units;
    std::string shown;
  };
  const Case cases[] = {{0, "0"},        {1, "5"},         {3, "15"},
                        {2000, "10000"}, {19999, "99995"}, {20000, "100000"}};
  for (const Case& c : cases) {
    game.clear_screen();
    game.draw_number(c.units, 8, 20);
    EXPECT_EQ(digits_at(8, 20), c.shown);
    EXPECT_EQ(game.screen_byte(20, 1), 0) << "the number starts at its position";
  }
}

TEST_F(ShooterTest, FirstDescentOfWaveNIsFiveNMinusOneLines) {
  for (int wave = 1; wave <= 7; ++wave) {
    game.clear_screen();
    game.new_wave();
    ASSERT_EQ(game.s.wave, wave);
    const int top = game.enemy(0).y;
    int guard = 0;
    while ((game.s.move_flags & move::down) && ++guard < 100000) game.formation_step();
    EXPECT_EQ(game.enemy(0).y - top, 5 * wave - 1) << "wave " << wave;
    EXPECT_EQ(game.s.move_flags, move::left) << "then the formation moves left";
    game.s.enemies_left = 0;
  }
  for (int wave = 8; wave <= 15; ++wave) game.new_wave();
  EXPECT_EQ(game.s.descent_depth, 70) << "69 lines from wave 14 on";
  EXPECT_EQ(game.s.down_sweeps, 70);
}

TEST_F(ShooterTest, FindObjectAtSearchesTheTableInOrder) {
  game.new_wave();
  Object& rocket = game.rocket();
  rocket.flags = flag::active;
  rocket.sprite = SpriteId::rocket_a;
  rocket.y = game.enemy(0).y + 4;  // overlapping the first enemy
  rocket.x = game.enemy(0).x;
  const HitPoint in_both{rocket.y + 1, rocket.x + 1};
  EXPECT_EQ(game.find_object_at(in_both, shot_index), rocket_index);
  EXPECT_EQ(game.find_object_at(in_both, rocket_index), first_enemy) << "never the mover";
  game.enemy(0).flags |= flag::hit;
  EXPECT_EQ(game.find_object_at(in_both, rocket_index), first_enemy)
      << "an exploding enemy is found";
  game.enemy(0).flags = 0;
  EXPECT_EQ(game.find_object_at(in_both, rocket_index), -1);
  // The rectangle's edges: the last line and byte are inside, the next ones are not.
  const Object& e = game.enemy(1);
  EXPECT_EQ(game.find_object_at({e.y + 15, e.x + 5}, -1), first_enemy + 1);
  EXPECT_EQ(game.find_object_at({e.y + 16, e.x}, -1), -1);
  EXPECT_EQ(game.find_object_at({e.y, e.x + 6}, -1), -1);
  // An exploding ufo is not found.
  Object& ufo = game.ufo();
  ufo.flags = flag::hit;
  ufo.sprite = SpriteId::explosion_a;
  ufo.y = 18;
  ufo.x = 0;
  EXPECT_EQ(game.kind_at({20, 1}, -1), Kind::none);
  ufo.flags = flag::active;
  EXPECT_EQ(game.kind_at({20, 1}, -1), Kind::ufo);
}

TEST_F(ShooterTest, AnExplodedFrontEnemyHandsTheBombsToTheNearestLivingOneAbove) {
  game.new_wave();
  const int bottom = 4 * 9 + 2, above = 3 * 9 + 2, higher = 2 * 9 + 2;
  game.enemy(above).flags = 0;  // already gone
  game.destroy_enemy(first_enemy + bottom);
  int guard = 0;
  while (game.enemy(bottom).flags != 0 && ++guard < 1000) game.explosion_step();
  EXPECT_EQ(game.enemy(bottom).flags, 0);
  EXPECT_TRUE(game.enemy(higher).flags & flag::front);
  EXPECT_EQ(game.s.enemies_left, 44);
  EXPECT_EQ(game.s.score, 1);
}

// The demo pilot's walk before its entry set a direction: it must end (on the fallback).
TEST_F(ShooterTest, TheAutopilotsWalkWithoutADirectionTakesTheFallback) {
  game.new_wave();
  game.s.start_delay = 0;
  game.s.pilot_step = 0;
  game.s.pilot_retarget = 1;
  game.s.pilot_target = 3;
  game.s.pilot_fallback = 7;
  game.enemy(3).flags = 0;
  game.rocket().x = 40;
  game.s.pilot_aim = 10;
  game.run_autopilot();
  EXPECT_EQ(game.s.pilot_target, 7);
}

TEST_F(ShooterTest, BombsOnlyDropWithFewerThanThreeInFlight) {
  game.new_wave();
  game.rocket().x = game.enemy(36).x;
  for (int i = 0; i < 10; ++i) {
    game.s.timers.drop = 0;
    game.bomb_drop(game.enemy(36));
  }
  EXPECT_EQ(game.s.bombs_flying, 3);
  int active = 0;
  for (int i = first_bomb; i < first_bomb + bomb_count; ++i)
    active += game.objects[i].flags & flag::active;
  EXPECT_EQ(active, 3);
}

TEST_F(ShooterTest, ScoringGivesABonusRocketEvery2000UnitsUpToSix) {
  game.s.toggled_keys |= key::q;  // no waiting for the bonus sound
  game.start_game();
  EXPECT_EQ(game.rocket().aux_byte, 3);
  game.add_score(1999);
  EXPECT_EQ(game.rocket().aux_byte, 3);
  game.s.toggled_keys |= key::q;  // the game start switched sound on again
  game.add_score(1);
  EXPECT_EQ(game.rocket().aux_byte, 4);
  for (int i = 0; i < 4; ++i) game.add_score(2000);
  EXPECT_EQ(game.rocket().aux_byte, 6);
  EXPECT_EQ(game.s.score, 10000);
  EXPECT_EQ(game.s.bonus_count, 0);
}

TEST(ShooterHardware, EveryWayOutPutsTimerVectorsAndSpeakerBack) {
  pc::Machine machine{colour_pc()};
  {
    Shooter game{machine};
    HardwareGuard guard{game};
    game.start_up();
    EXPECT_EQ(machine.timer().divisor(0), fast_tick_divisor);
    EXPECT_EQ(machine.in(pc::port_system_control)&3, 3);
  }  // as when frontends::Halt flies through
  EXPECT_EQ(machine.timer().divisor(0), pc::pit_default_divisor);
  const std::uint32_t clock = machine.bios_tick_count();
  machine.vector(pc::timer_vector)();
  EXPECT_EQ(machine.bios_tick_count(), clock + 1) << "the system's tick handler is back";
  EXPECT_FALSE(machine.speaker().sounding_at(machine.now()).has_value());

  Shooter game{machine};
  HardwareGuard guard{game};
  game.start_up();
  EXPECT_THROW(game.exit_program(), pc::EndToDos);
  EXPECT_EQ(machine.timer().divisor(0), pc::pit_default_divisor);
  EXPECT_EQ(machine.in(pc::port_system_control)&3, 0);
  EXPECT_EQ(machine.video().mode(), pc::mode_text80_grey);
  machine.vector(pc::timer_vector)();
  EXPECT_EQ(machine.bios_tick_count(), clock + 2);
}

TEST(ShooterHardware, TheKeyboardHandlerKeepsHeldAndToggledBitsAndChains) {
  pc::Machine machine{colour_pc()};
  Shooter game{machine};
  HardwareGuard guard{game};
  game.start_up();
  machine.press_key(pc::scan::left, 0);
  machine.press_key(0x10, 'q');
  machine.release_key(0x10);
  machine.charge(0);
  EXPECT_EQ(game.s.held_keys, key::left);
  EXPECT_EQ(game.s.toggled_keys, key::left | key::q);
  machine.release_key(pc::scan::left);
  machine.press_key(0x10, 'q');
  machine.charge(0);
  EXPECT_EQ(game.s.held_keys, key::q);
  EXPECT_EQ(game.s.toggled_keys, key::left);
  // The typed keys reach the keyboard buffer too.
  EXPECT_EQ(game.poll_key()->scan, pc::scan::left);
  EXPECT_EQ(game.poll_key()->ch, 'q');
  EXPECT_EQ(game.poll_key()->ch, 'q');
}

}  // namespace
}  // namespace raketenflug
