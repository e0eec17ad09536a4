// One frame of knusp without its step delay: the ghost phase and Mumpel's step, reading
// and writing the cells of the colour text page through the runtime services.

#include <benchmark/benchmark.h>

#include <array>

#include "knusp/game.h"
#include "pc/machine.h"
#include "runtime/runtime.h"

namespace {

void BM_KnuspFrame(benchmark::State& state) {
  pc::Machine machine{pc::MachineConfig{}};
  runtime::Runtime rt(machine);
  knusp::Game game(rt);
  game.display_setup();
  game.new_game(1, false);
  game.draw_level();
  knusp::Play& play = game.play_state();
  // Mumpel wanders: a new request every few frames, as a player's keys would give.
  constexpr std::array<int, 4> requests = {knusp::dir_left, knusp::dir_up, knusp::dir_right,
                                           knusp::dir_down};
  long frame = 0;
  for (auto _ : state) {
    play.player.lives = 3;  // the game never ends here
    play.requested_direction = requests[static_cast<std::size_t>((frame / 7) % 4)];
    play.ghost_phase();
    play.mumpel_step();
    ++frame;
  }
}
BENCHMARK(BM_KnuspFrame);

}  // namespace
