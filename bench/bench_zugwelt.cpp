// The zugwelt search alone: a move of each level 1-6 from middle-game positions, as the game
// chooses it (the quick search) and by the literal search, step by step, with the positions made
// per second; and one evaluation of each position, done afresh each time.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "zugwelt/search.h"

namespace {

constexpr std::array<std::string_view, 6> middle_games = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - -",
    "rnbq1rk1/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQ -",
    "r1bqr1k1/pp1n1ppp/2pb1n2/3p4/3P4/2NBPN2/PPQ2PPP/R3K2R b KQ -",
};

// Arguments: the level, then the position.
void run_level(benchmark::State& state, zugwelt::Method method) {
  const auto level = static_cast<int>(state.range(0));
  const auto position = middle_games[static_cast<std::size_t>(state.range(1))];
  zugwelt::Rules rules;
  zugwelt::Search search(rules);
  long positions = 0;
  for (auto _ : state) {
    rules.set_up(position);
    const auto result = search.choose(rules.side_to_move(), 10, level, 0, method);
    benchmark::DoNotOptimize(result);
    positions += search.positions();
  }
  state.counters["positions/s"] =
      benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsRate);
  state.counters["positions/move"] =
      benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kAvgIterations);
}

void BM_ZugweltLevel(benchmark::State& state) {
  run_level(state, zugwelt::Method::quick);
}

void BM_ZugweltLevelLiteral(benchmark::State& state) {
  run_level(state, zugwelt::Method::literal);
}

BENCHMARK(BM_ZugweltLevel)
    ->ArgNames({"level", "position"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 6, 1), benchmark::CreateDenseRange(0, 5, 1)})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ZugweltLevelLiteral)
    ->ArgNames({"level", "position"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 6, 1), benchmark::CreateDenseRange(0, 5, 1)})
    ->Unit(benchmark::kMillisecond);

// Argument: the position. The evaluation of the position as it stands, done afresh each time.
void BM_ZugweltEvaluation(benchmark::State& state) {
  zugwelt::Rules rules;
  rules.set_up(middle_games[static_cast<std::size_t>(state.range(0))]);
  zugwelt::Evaluation evaluation(rules);
  for (auto _ : state) {
    const auto result = evaluation.run(rules.side_to_move(), 0);
    benchmark::DoNotOptimize(result);
  }
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ZugweltEvaluation)->ArgName("position")->DenseRange(0, 5, 1);

}  // namespace
