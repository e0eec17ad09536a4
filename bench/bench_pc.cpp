// The PC's own costs: the clock's bookkeeping, one full render, a minute of a program that
// prints and polls the keyboard.
#include <benchmark/benchmark.h>

#include "assets/font.h"
#include "frontends/render/renderer.h"
#include "pc/machine.h"
#include "runtime/runtime.h"
#include "uhr/uhr.h"

namespace {

pc::MachineConfig config() {
  pc::MachineConfig c;
  c.character_rom = assets::character_rom();
  return c;
}

void BM_ClockCharge(benchmark::State& state) {
  pc::Machine m(config());
  for (auto _ : state) {
    m.charge(runtime::statement_cost);
    benchmark::DoNotOptimize(m.now());
  }
}
BENCHMARK(BM_ClockCharge);

void BM_RenderText(benchmark::State& state) {
  pc::Machine m(config());
  for (int i = 0; i < 80 * 25; ++i)
    m.memory().write(0xB800, static_cast<std::uint16_t>(i * 2),
                     static_cast<std::uint8_t>('A' + i % 26));
  render::Renderer r;
  render::Picture p;
  for (auto _ : state) {
    r.render(m, m.now(), p);
    benchmark::DoNotOptimize(p.rgba.data());
  }
}
BENCHMARK(BM_RenderText)->Unit(benchmark::kMicrosecond);

void BM_RenderGraphics(benchmark::State& state) {
  pc::Machine m(config());
  m.video_bios().set_mode(pc::mode_graphics320);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) m.video().set_pixel(x, y, (x + y) & 3);
  render::Renderer r;
  render::Picture p;
  for (auto _ : state) {
    r.render(m, m.now(), p);
    benchmark::DoNotOptimize(p.rgba.data());
  }
}
BENCHMARK(BM_RenderGraphics)->Unit(benchmark::kMicrosecond);

// One minute of emulated time of a loop that prints a line and polls the keyboard.
void BM_PrintAndPollMinute(benchmark::State& state) {
  for (auto _ : state) {
    pc::Machine m(config());
    runtime::Runtime rt(m);
    const pc::Ticks end = pc::ticks_from_s(60);
    long passes = 0;
    while (m.now() < end) {
      rt.print("Zeile ", static_cast<int>(passes % 1000));
      benchmark::DoNotOptimize(rt.inkey());
      ++passes;
    }
    state.counters["passes"] = static_cast<double>(passes);
  }
}
BENCHMARK(BM_PrintAndPollMinute)->Unit(benchmark::kMillisecond);

// One minute of emulated time of the clock, which polls the keys and the time of day without
// a pause: headless, a minute takes this long (60 s divided by it is the speed-up).
void BM_UhrMinute(benchmark::State& state) {
  struct Stop {};
  struct StopAfterAMinute final : pc::Driver {
    void on_time(pc::Machine& m) override {
      if (m.now() >= pc::ticks_from_s(60)) throw Stop{};
    }
    pc::Ticks on_idle(pc::Machine& m, pc::Ticks until) override {
      on_time(m);
      return until;
    }
  };
  for (auto _ : state) {
    pc::Machine m(config());
    StopAfterAMinute driver;
    m.set_driver(&driver);
    try {
      uhr::run(m);
    } catch (const Stop&) {
    }
  }
}
BENCHMARK(BM_UhrMinute)->Unit(benchmark::kMillisecond);

}  // namespace
