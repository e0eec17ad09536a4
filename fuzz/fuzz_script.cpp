// Scripts as the command line reads them: a parsed script is run against a small program
// that takes keys and writes to the screen, for at most ten minutes of emulated time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "frontends/halt.h"
#include "frontends/headless/headless.h"
#include "frontends/script/script.h"
#include "pc/machine.h"

namespace {

constexpr pc::Ticks run_limit = pc::ticks_from_s(600);
constexpr pc::Ticks program_pass = pc::ticks_from_ms(5);

// Takes every key and shows it on the screen, so that `until` has something to find.
void key_echo(pc::Machine& machine) {
  std::uint16_t at = 0;
  while (machine.now() < run_limit) {
    machine.idle(machine.now() + program_pass);
    while (const auto key = machine.keyboard_buffer().pop()) {
      machine.poke(0xB800, at, key->ascii);
      at = static_cast<std::uint16_t>((at + 2) % 4000);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<script::Command> commands;
  try {
    commands = script::parse(text);
  } catch (const script::ScriptError& e) {
    if (e.line() < 1) std::abort();
    return 0;
  }
  for (const auto& c : commands) {
    const bool has_keys = c.kind == script::Command::Kind::type ||
                          c.kind == script::Command::Kind::hold ||
                          c.kind == script::Command::Kind::release;
    if (has_keys == c.keys.empty() && c.kind != script::Command::Kind::type) std::abort();
    if (c.kind == script::Command::Kind::png) return 0;  // would write files
  }
  std::ostringstream readings;
  script::Runner runner(std::move(commands), readings);
  pc::Machine machine(pc::MachineConfig{});
  headless::Driver driver(runner);
  machine.set_driver(&driver);
  try {
    key_echo(machine);
  } catch (const frontends::Halt& halt) {
    if (halt.status != 0 && halt.status != script::until_failed_status) std::abort();
  }
  machine.set_driver(nullptr);
  return 0;
}

// Undefined behaviour ends the run like any other finding.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
