#pragma once
// The program selector: lists the programs of SPIELE.DAT and starts the one chosen.

#include "runtime/program.h"

namespace spiele {

void run(pc::Machine& machine);

}  // namespace spiele
