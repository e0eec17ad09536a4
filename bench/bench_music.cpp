// A 1000-note music string: read into tones, and played onto the speaker timeline.

#include <benchmark/benchmark.h>

#include <string>

#include "runtime/music.h"
#include "runtime/runtime.h"

namespace {

std::string thousand_notes() {
  std::string music = "T180L16MS";
  const char* phrase[] = {"C", "D#", "E-8", "F.", "G32", "A", "B-", "N40", "P16", ">C<"};
  for (int i = 0; i < 1000; ++i) music += phrase[i % 10 == 8 ? 0 : i % 10];
  return music;
}

void BM_MusicParse(benchmark::State& state) {
  const std::string music = thousand_notes();
  for (auto _ : state) {
    auto result = runtime::parse_music(music, {});
    benchmark::DoNotOptimize(result.tones.data());
  }
}
BENCHMARK(BM_MusicParse)->Unit(benchmark::kMicrosecond);

// Parsing and scheduling every tone; without a frontend the waits only move virtual time.
void BM_MusicPlay(benchmark::State& state) {
  const std::string music = thousand_notes();
  pc::Machine machine{pc::MachineConfig{}};
  runtime::Runtime rt(machine);
  for (auto _ : state) {
    rt.play(music);
    machine.speaker().discard_before(machine.speaker().end_index());
  }
}
BENCHMARK(BM_MusicPlay)->Unit(benchmark::kMicrosecond);

}  // namespace
