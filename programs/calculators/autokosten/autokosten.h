#pragma once
// The car running-cost report: asks for the data of a car and prints its fixed costs per
// year, its variable costs per kilometre and the totals on the printer.

#include "runtime/program.h"

namespace autokosten {

void run(pc::Machine& machine);

}  // namespace autokosten
