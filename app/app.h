#pragma once
// The whole program behind main(): options, data directory, frontend, the program ring.

#include "host/registry.h"

namespace app {

int run(int argc, char** argv, const host::Registry& registry);

// The collection's programs (generated from the program folders).
void register_programs(host::Registry& registry);

}  // namespace app
