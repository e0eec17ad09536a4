#pragma once
// The tune player: eleven stored tunes on the PC speaker, the sounding key marked on a drawn
// piano keyboard.

#include "runtime/program.h"

namespace musikbox {

void run(pc::Machine& machine);

}  // namespace musikbox
