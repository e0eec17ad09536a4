#pragma once
// The road game: a winding road scrolls up the screen and the player keeps a car on it
// with the cursor keys; the lower the car drives, the more points each step brings.

#include "runtime/program.h"

namespace strasse {

void run(pc::Machine& machine);

}  // namespace strasse
