#pragma once
// knusp: the maze game with Mumpel and four ghosts.

#include "runtime/program.h"

namespace knusp {

void run(pc::Machine& machine);

}  // namespace knusp
