#pragma once
// The big-digit clock: the time of day in large digits on the 80-column screen.

#include "runtime/program.h"

namespace uhr {

void run(pc::Machine& machine);

}  // namespace uhr
