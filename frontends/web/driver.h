#pragma once
// The browser frontend: the PC's display on the page's canvas, its speaker through Web
// Audio, the page's key events as the PC's keyboard, in real time. Every wait of the PC
// yields to the browser (Asyncify), so the page stays live while a program blocks.

#include <memory>

#include "pc/machine.h"

namespace web {

std::unique_ptr<pc::Driver> create(pc::Machine& machine);

}  // namespace web
