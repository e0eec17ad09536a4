#include "app/app.h"

int main(int argc, char** argv) {
  host::Registry registry;
  app::register_programs(registry);
  return app::run(argc, argv, registry);
}
