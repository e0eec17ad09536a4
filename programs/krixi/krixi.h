#pragma once
// The worm game: KRIXI is steered through eleven walled rooms, eats five mushrooms in
// each and leaves by one of the doors that open after the last one.

#include "runtime/program.h"

namespace krixi {

void run(pc::Machine& machine);

}  // namespace krixi
