#pragma once
// The terminal frontend: the PC's text modes as coloured characters, its graphics modes as
// block characters, the terminal's keys as the PC's keyboard, in real time.

#include <memory>

#include "frontends/render/renderer.h"
#include "frontends/script/script.h"
#include "pc/machine.h"

namespace terminal {

// Takes over the controlling terminal (raw mode, the alternate screen) until the driver is
// destroyed or a signal ends the run; throws std::runtime_error without a terminal.
// `phosphor` colours the monochrome adapter's text.
std::unique_ptr<pc::Driver> create(pc::Machine& machine, script::Runner* script,
                                   render::Phosphor phosphor = render::Phosphor::green);

}  // namespace terminal
