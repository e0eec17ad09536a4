#include "app/app.h"
#include "tests/testbed/test_programs.h"

int main(int argc, char** argv) {
  host::Registry registry;
  app::register_programs(registry);
  testbed::register_test_programs(registry);
  return app::run(argc, argv, registry);
}
