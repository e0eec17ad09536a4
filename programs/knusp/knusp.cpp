// The program knusp: a game on the runtime, begun afresh at every start.

#include "knusp/knusp.h"

#include "knusp/game.h"

namespace knusp {

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Game game(rt);
  game.run();
}

}  // namespace knusp
