#pragma once
// The keyboard piano: 30 semitones on the letter and digit rows, one sixteenth a key.

#include "runtime/program.h"

namespace klavier {

void run(pc::Machine& machine);

}  // namespace klavier
