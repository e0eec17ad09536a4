// Filling the whole 320x200 screen from one point.

#include <benchmark/benchmark.h>

#include "runtime/runtime.h"

namespace {

void BM_FillWholeScreen(benchmark::State& state) {
  pc::Machine machine{pc::MachineConfig{}};
  runtime::Runtime rt(machine);
  rt.screen_graphics();
  int colour = 1;
  for (auto _ : state) {
    rt.paint(160, 100, colour, colour);  // every pixel differs from the new colour
    colour = colour % 3 + 1;
  }
}
BENCHMARK(BM_FillWholeScreen)->Unit(benchmark::kMicrosecond);

// A screen full of small closed boxes: many short runs instead of a few long ones.
void BM_FillAroundBoxes(benchmark::State& state) {
  pc::Machine machine{pc::MachineConfig{}};
  runtime::Runtime rt(machine);
  rt.screen_graphics();
  for (int y = 4; y < 196; y += 8)
    for (int x = 4; x < 316; x += 8) rt.box(x, y, x + 3, y + 3, 3);
  int colour = 1;
  for (auto _ : state) {
    rt.paint(0, 0, colour, 3);
    colour = 3 - colour;
  }
}
BENCHMARK(BM_FillAroundBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace
