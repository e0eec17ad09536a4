#include "pc/machine.h"
#include "programs/raketenflug/ship.h"
void h() { if (!getenv("HOME")) std::exit(1); }
