#pragma once
// The eating game: a face collects items in a walled field and must reach the exit in the
// top-left corner before the 60 seconds of a stage are over.

#include "runtime/program.h"

namespace happs {

void run(pc::Machine& machine);

}  // namespace happs
