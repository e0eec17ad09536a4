#include "zugwelt/evaluation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

namespace zugwelt {
namespace {

AttackerTable table(std::initializer_list<std::pair<Byte, Byte>> entries) {
  AttackerTable t;
  for (auto [kind, value] : entries) {
    t.store(kind, value);
    ++t.count;
  }
  return t;
}

TEST(ZugweltEvaluation, ExchangeGain) {
  struct Case {
    std::string_view name;
    int value;
    AttackerTable attackers;
    AttackerTable defenders;
    int gain;
  };
  const Case cases[] = {
      {"knight, pawn against pawn", 6, table({{pawn, 2}}), table({{pawn, 2}}), 4},
      {"queen, rook against pawn", 18, table({{rook, 10}}), table({{pawn, 2}}), 8},
      {"rook, queen against pawn", 10, table({{queen, 18}}), table({{pawn, 2}}), 0},
      {"knight, pawn, undefended", 6, table({{pawn, 2}}), table({}), 6},
      {"pawn, not attacked", 2, table({}), table({{pawn, 2}}), 0},
      {"rook, knight against nothing", 10, table({{knight, 6}}), table({}), 10},
      {"pawn, knight against pawn", 2, table({{knight, 6}}), table({{pawn, 2}}), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exchange_gain(c.value, c.attackers, c.defenders), c.gain) << c.name;
}

TEST(ZugweltEvaluation, AttackerTableOrderAndOverflow) {
  AttackerTable t;
  t.store(queen, 18);
  t.store(rook, 10);
  t.store(queen, 6);   // a bishop behind a queen is stored under the queen
  t.store(queen, 18);  // both queen places taken: into the king's first place
  EXPECT_EQ(t.take(), 10);
  EXPECT_EQ(t.take(), 18);
  EXPECT_EQ(t.take(), 6);
  EXPECT_EQ(t.take(), 18);
  EXPECT_EQ(t.take(), 0);
}

TEST(ZugweltEvaluation, StartPositionSumsAreZero) {
  Rules rules;
  Evaluation evaluation(rules);
  const Sums sums = evaluation.sums();
  EXPECT_EQ(sums.positional, 0);
  EXPECT_EQ(sums.material, 0);
}

TEST(ZugweltEvaluation, APinnedBishopControlsOnlyItsPinLine) {
  Rules rules;
  Evaluation evaluation(rules);
  const auto white_count = [&](Square s) {
    evaluation.find_pins();
    std::array<AttackerTable, 2> tables{};
    evaluation.count_walk<true>(s, tables);
    return tables[0].count;
  };
  // The bishop on c3 stands between its king on a1 and the black bishop on e5.
  ASSERT_TRUE(rules.set_up("4k3/8/8/4b3/8/2B5/8/K7 w - -"));
  EXPECT_EQ(white_count(square_of(2, 4)), 0);  // b4, off the pin line
  EXPECT_EQ(white_count(square_of(4, 4)), 1);  // d4, on it
  EXPECT_EQ(evaluation.pin_count(square_of(3, 3)), 1);
  ASSERT_TRUE(rules.set_up("4k3/8/8/8/8/2B5/8/K7 w - -"));
  EXPECT_EQ(white_count(square_of(2, 4)), 1);
}

TEST(ZugweltEvaluation, ScoresAreFromTheNextMoversView) {
  // White has just taken a queen with a pawn: good for white, so bad for black to move.
  Rules rules;
  Evaluation evaluation(rules);
  ASSERT_TRUE(rules.set_up("4k3/8/8/3q4/4P3/8/8/4K3 w - -"));
  const Sums before = evaluation.sums();
  ASSERT_NE(rules.test_player_move(white, square_of(5, 4), square_of(4, 5)), 0);
  const Byte score = evaluation.evaluate(white, square_of(4, 5), before);
  EXPECT_LT(score, 128 - 4 * 15);  // about a queen's worth of material
  // The same capture seen from white's side of the board: black took a white queen.
  ASSERT_TRUE(rules.set_up("4k3/8/8/4p3/3Q4/8/8/4K3 b - -"));
  const Sums mirrored = evaluation.sums();
  ASSERT_NE(rules.test_player_move(black, square_of(5, 5), square_of(4, 4)), 0);
  EXPECT_EQ(evaluation.evaluate(black, square_of(4, 4), mirrored), score);
}

}  // namespace
}  // namespace zugwelt

namespace zugwelt {
namespace {

// The fast evaluation (rays cast from the pieces) gives the same score as the walk from every
// square, over the positions of many random games.
TEST(ZugweltEvaluation, RaysFromThePiecesMatchTheWalkFromEverySquare) {
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  int compared = 0;
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
                          "4k3/1P4q1/8/3Q4/8/2B5/5K2/8 w - -"}) {
    for (int game = 0; game < 20; ++game) {
      Rules rules;
      ASSERT_TRUE(rules.set_up(fen));
      Evaluation evaluation(rules);
      const Sums start = evaluation.sums();
      for (int ply = 0; ply < 60; ++ply) {
        const Byte mover = rules.side_to_move();
        const MoveList list = rules.generate(1);
        std::vector<RecordIndex> legal;
        for (RecordIndex i = list.head; i != 0; i = rules.record(i).link) {
          const RoyalSquares before = rules.make(i);
          if (!rules.in_check(mover)) legal.push_back(i);
          rules.take_back(i, before);
        }
        if (legal.empty()) break;
        const RecordIndex chosen = legal[next() % legal.size()];
        rules.make(chosen);
        rules.set_last_move(rules.record(chosen));
        const Square target = rules.record(chosen).to;
        ASSERT_TRUE(evaluation.run(mover, target) == evaluation.run_by_squares(mover, target))
            << fen << " game " << game << " ply " << ply;
        ASSERT_EQ(evaluation.evaluate(mover, target, start),
                  evaluation.evaluate_by_squares(mover, target, start));
        ++compared;
        rules.set_side_to_move(other(mover));
      }
    }
  }
  EXPECT_GT(compared, 2000);
}

}  // namespace
}  // namespace zugwelt
