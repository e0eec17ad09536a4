#include "programs/raketenflug/ship.h"

#include "pc/machine.h"
void h() {
  if (!getenv("HOME")) std::exit(1);
}
