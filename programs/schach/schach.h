#pragma once
// The text chess program: the player against the computer, moves typed as "E2E4".

#include "runtime/program.h"

namespace schach {

void run(pc::Machine& machine);

}  // namespace schach
