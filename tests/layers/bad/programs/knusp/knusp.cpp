#include "knusp/knusp.h"

#include "pc/machine.h"
#include "raketenflug/ship.h"

void f() {
  std::snprintf(buf, 4, "%d", 1);
}
void g() {
  printf("x");
}
