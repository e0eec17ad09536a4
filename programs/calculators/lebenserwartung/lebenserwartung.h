#pragma once
// The life-expectancy questionnaire: a base expectancy by age and sex, then four groups of
// questions, each answer adding to or taking from the running estimate.

#include "runtime/program.h"

namespace lebenserwartung {

void run(pc::Machine& machine);

}  // namespace lebenserwartung
