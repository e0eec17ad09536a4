// The cost of the shooter's steady work: main-loop passes of a game in progress, with the
// 910.8 Hz tick handler running as the passes' virtual time goes by.

#include <benchmark/benchmark.h>

#include "assets/font.h"
#include "raketenflug/shooter.h"

namespace {

void BM_PlayPassWithTicks(benchmark::State& state) {
  pc::MachineConfig config;
  config.character_rom = assets::character_rom();
  pc::Machine machine{config};
  raketenflug::Shooter game{machine};
  raketenflug::HardwareGuard guard{game};
  game.start_up();
  game.demo_mode = true;  // the autopilot keeps the game going
  game.start_game();
  for (auto _ : state) {
    if (game.play_pass() != raketenflug::PassResult::go_on) game.start_game();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayPassWithTicks);

void BM_TickHandler(benchmark::State& state) {
  pc::Machine machine{pc::MachineConfig{}};
  raketenflug::Shooter game{machine};
  for (auto _ : state) {
    game.tick_handler();
    if (!game.s.sound_playing) game.start_sound(raketenflug::Sound::clink);
  }
}
BENCHMARK(BM_TickHandler);

}  // namespace
