#pragma once
// Small programs registered only in the test build: they drive the PC directly so that
// scripts can check the path from keys to readings without any real program.

#include "host/registry.h"

namespace testbed {

void register_test_programs(host::Registry& registry);

}  // namespace testbed
