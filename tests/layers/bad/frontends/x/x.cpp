#include <iostream>

#include "app/app.h"
#include "frontends/halt.h"
void k() {
  std::cerr << "fine here";
}
