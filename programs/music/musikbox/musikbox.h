#pragma once
// The tune player: eleven stored tunes on the PC speaker, the sounding key marked on a drawn
// piano keyboard.

#include "pc/machine.h"

namespace musikbox {

void run(pc::Machine& machine);

}  // namespace musikbox
