#pragma once
// The rocket game: a rocket flies along the top row from the left edge to the right while
// asteroids rise from the bottom of the screen; every asteroid it meets is an accident.

#include "runtime/program.h"

namespace rakete {

void run(pc::Machine& machine);

}  // namespace rakete
