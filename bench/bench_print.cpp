// Printing a full 80x25 text screen through the runtime (2000 characters).

#include <benchmark/benchmark.h>

#include <string>

#include "pc/machine.h"
#include "runtime/runtime.h"

static void BM_PrintFullScreen(benchmark::State& state) {
  pc::Machine machine{pc::MachineConfig{}};
  runtime::Runtime rt(machine);
  const std::string line(80, 'x');
  for (auto _ : state) {
    rt.locate(1, 1);
    // Rows 1-24 as one run of wrapping text (the last cell leaves no scroll), then row 25.
    for (int row = 1; row <= 24; ++row) rt.print_(line);
    rt.locate(25, 1);
    rt.print_(line);
    benchmark::DoNotOptimize(machine.memory().video_generation());
  }
  state.SetItemsProcessed(state.iterations() * 80 * 25);
}
BENCHMARK(BM_PrintFullScreen);
