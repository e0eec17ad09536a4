#pragma once
// The lane-change car game: a car dodges the animals coming down a two-lane road.

#include "runtime/program.h"

namespace fahrbahn {

void run(pc::Machine& machine);

}  // namespace fahrbahn
