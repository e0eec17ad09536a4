// The worm game. The playfield is text screen memory itself: rooms, doors, worm and
// mushrooms are written there by offset, and each worm step reads the character byte at the
// head's new cell to learn what it ran into.

#include "krixi/krixi.h"

#include "krixi/game.h"

namespace krixi {

void Krixi::put(int row, int column, std::string_view text) {
  rt_.locate(row, column);
  rt_.print_(text);
}

void Krixi::tones(int from_hz, int to_hz, int step_hz, double ticks) {
  if (step_hz > 0) {
    for (int hz = from_hz; hz <= to_hz; hz += step_hz) rt_.sound(hz, ticks);
  } else {
    for (int hz = from_hz; hz >= to_hz; hz += step_hz) rt_.sound(hz, ticks);
  }
}

void Krixi::run() {
  program_start();
  for (;;) {
    game_start();
    play_game();
    if (!final_screen()) break;
  }
  rt_.cls();
  rt_.width(80);
  rt_.run("SPIELE");
}

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Krixi game(rt);
  game.run();
}

}  // namespace krixi
