#pragma once
// zugwelt: chess against the computer on the graphics screen, moves given with the cursor.

namespace pc {
class Machine;
}

namespace zugwelt {

void run(pc::Machine& machine);

}  // namespace zugwelt
