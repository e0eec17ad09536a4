#pragma once
// What a runtime-based program's header needs for its entry point `void run(pc::Machine&)`:
// the machine by name only, so that the program itself sees nothing of the PC but runtime/.

namespace pc {
class Machine;
}  // namespace pc
