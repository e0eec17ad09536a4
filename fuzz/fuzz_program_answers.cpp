// Typed answers all the way into the programs that ask for numbers: the first byte picks
// the program, the rest is typed as its answers ('\n' is Enter). Each program runs on a
// PC of its own until it ends, or for a bounded span of emulated time after the last key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "calculators/autokosten/autokosten.h"
#include "calculators/biorhythmus/biorhythmus.h"
#include "calculators/charts/charts.h"
#include "calculators/lebenserwartung/lebenserwartung.h"
#include "frontends/halt.h"
#include "pc/control.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

// Long enough for a chart line or a report to be computed and printed after the answers.
constexpr pc::Ticks after_last_key = pc::ticks_from_s(5);
constexpr pc::Ticks run_limit = pc::ticks_from_s(120);

using Program = void (*)(pc::Machine&);
constexpr std::array<Program, 4> programs{biorhythmus::run, lebenserwartung::run, autokosten::run,
                                          charts::run};

// Types the answers one key at a time whenever the keyboard buffer is empty.
class Typist : public pc::Driver {
 public:
  explicit Typist(std::string_view text) {
    for (char ch : text) {
      const auto code = static_cast<std::uint8_t>(ch == '\n' ? '\r' : ch);
      keys_.push_back(pc::Key{code, code == '\r' ? pc::scan::enter : std::uint8_t{0x10}});
    }
  }
  void on_time(pc::Machine& m) override { check_time(m); }
  pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
    check_time(m);
    if (!keys_.empty() && m.keyboard_buffer().empty()) {
      const pc::Key k = keys_.front();
      keys_.pop_front();
      m.press_key(k.scan, k.ascii);
      m.release_key(k.scan);
      if (keys_.empty()) last_key_ = m.now();
      return m.now();
    }
    return until;
  }

 private:
  void check_time(pc::Machine& m) const {
    if (m.now() > run_limit || (keys_.empty() && m.now() > last_key_ + after_last_key))
      throw frontends::Halt{0};
  }
  std::deque<pc::Key> keys_;
  pc::Ticks last_key_ = 0;
};

// Every program these start (the menu) exists: starting it ends the run.
class AnyProgram : public pc::ProgramCatalog {
 public:
  std::optional<std::string> lookup(std::string_view name) const override {
    return std::string(name);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Program program = programs[data[0] % programs.size()];
  Typist typist(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  pc::MachineConfig config;
  config.directory = "/nonexistent-fuzz-directory";  // these programs keep no files
  pc::Machine machine(config);
  const AnyProgram catalog;
  machine.set_catalog(&catalog);
  machine.set_driver(&typist);
  try {
    program(machine);
  } catch (const frontends::Halt&) {
  } catch (const pc::StartProgram&) {
  } catch (const pc::EndToDos&) {
  } catch (const pc::ProgramError&) {
    std::abort();  // no typed answer may stop these programs with an error
  }
  machine.set_driver(nullptr);
  machine.set_catalog(nullptr);
  return 0;
}

// Undefined behaviour (an infinite value turned into an index) ends the run like a crash.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
