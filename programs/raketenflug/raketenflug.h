#pragma once
// The rocket shooter: a rocket against a sweeping formation of 45 enemies. It drives the
// PC's timer, keyboard interrupt, speaker and graphics screen itself.

#include "pc/machine.h"

namespace raketenflug {

void run(pc::Machine& machine);

}  // namespace raketenflug
