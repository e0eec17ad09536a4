// The chess engine alone: one computer move at strength 24 (every move examined) from a
// busy middle-game position, with a host that keeps the thinking mark in memory.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "schach/board.h"
#include "schach/engine.h"

namespace {

class QuietHost final : public schach::EngineHost {
 public:
  void show_thinking_mark() override { mark_ = true; }
  void erase_thinking_mark() override { mark_ = false; }
  void draw_square(schach::Square) override {}
  void draw_board() override {}
  float random() override {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  bool mark() const { return mark_; }

 private:
  std::uint32_t state_ = 1;
  bool mark_ = false;
};

// Rank 8 first, files A to H; both sides developed, pawns in the centre.
constexpr std::array<std::array<schach::Code, 8>, 8> middle_game{{
    {-7, 1, -5, -9, 1, -7, -99, 1},
    {-2, -2, 1, 1, -5, -2, -2, -2},
    {1, 1, -4, -2, 1, -4, 1, 1},
    {1, 1, 1, 1, -2, 1, 1, 1},
    {1, 1, 5, 1, 2, 1, 1, 1},
    {1, 1, 4, 2, 1, 4, 1, 1},
    {2, 2, 2, 1, 1, 2, 2, 2},
    {7, 1, 5, 9, 1, 7, 99, 1},
}};

schach::Board middle_game_board() {
  schach::Board board;
  board.clear();
  for (int rank = 8; rank >= 1; --rank)
    for (int x = 1; x <= 8; ++x)
      board.set(x, rank,
                middle_game[static_cast<std::size_t>(8 - rank)][static_cast<std::size_t>(x - 1)]);
  return board;
}

void BM_ComputerMoveStrength24(benchmark::State& state) {
  const schach::Board start = middle_game_board();
  QuietHost host;
  for (auto _ : state) {
    schach::Board board = start;
    schach::Engine engine(board, host);
    float strength = 24;
    engine.set_threshold_at_start(strength);
    const schach::ComputerTurn turn = engine.play_computer_move();
    benchmark::DoNotOptimize(turn);
    benchmark::DoNotOptimize(host.mark());
  }
}
BENCHMARK(BM_ComputerMoveStrength24)->Unit(benchmark::kMillisecond);

}  // namespace
