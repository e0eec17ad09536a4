#pragma once
// The biorhythm chart: asks for a start date, the birth date, a name and a number of days,
// and prints the three cycles day by day on the printer.

#include "runtime/program.h"

namespace biorhythmus {

void run(pc::Machine& machine);

}  // namespace biorhythmus
