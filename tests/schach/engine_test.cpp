// The rules layer: the player's move test, making moves, the swap and the computer's
// move choice, with a seeded or fixed random source.
#include "schach/engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "test_host.h"

namespace schach::testing {
namespace {

struct Fixture {
  explicit Fixture(Board b) : board(b) {}
  Board board;
  TestHost host;
  Engine engine{board, host};
};

long count_marks(const TestHost& host) {
  return std::count(host.events.begin(), host.events.end(), '*');
}

// --- The player's move --------------------------------------------------------------------

TEST(SchachPlayerMove, LegalWhenTheGeneratorReachesTheTarget) {
  Fixture f(board_with({{"E1", 99}, {"B1", 4}, {"E8", -7}, {"C3", 2}}));
  EXPECT_EQ(f.engine.test_player_move(sq("B1"), sq("A3")), MoveTest::legal);
  EXPECT_EQ(f.engine.test_player_move(sq("B1"), sq("C3")), MoveTest::illegal);  // own pawn
  EXPECT_EQ(f.engine.test_player_move(sq("B1"), sq("B3")), MoveTest::illegal);
  EXPECT_EQ(f.engine.test_player_move(sq("C3"), sq("C9")), MoveTest::illegal);  // the border
  // The own king is never tested: stepping along the rook's file is accepted.
  EXPECT_EQ(f.engine.test_player_move(sq("E1"), sq("E2")), MoveTest::legal);
  EXPECT_EQ(f.host.events.front(), '*');
}

TEST(SchachPlayerMove, EnPassantRemovesWhateverStandsBeside) {
  for (const Code beside : {Code{-2}, Code{-99}, Code{4}, Code{1}}) {
    Fixture f(board_with({{"E5", 2}, {"D5", beside}, {"F5", beside}, {"E1", 99}}));
    ASSERT_EQ(f.engine.test_player_move(sq("E5"), sq("D6")), MoveTest::en_passant);
    EXPECT_FALSE(f.engine.make_player_move(sq("E5"), sq("D6")));
    f.engine.finish_en_passant(sq("D6"));
    EXPECT_EQ(f.board.at(sq("D6")), pawn);
    EXPECT_EQ(f.board.at(sq("E5")), empty);
    EXPECT_EQ(f.board.at(sq("D5")), empty) << beside;
    EXPECT_EQ(f.board.at(sq("F5")), beside);
    ASSERT_EQ(f.host.drawn.size(), 3u);
    EXPECT_EQ(f.host.drawn[2], sq("D5"));
    EXPECT_EQ(f.host.events, "");  // accepted without generation
  }
}

TEST(SchachPlayerMove, EnPassantNeedsItsExactShape) {
  Fixture f(board_with({{"E5", 2}, {"D6", -4}, {"E4", 2}, {"C5", -2}, {"E1", 99}, {"G5", 7}}));
  // An occupied target is an ordinary capture, the square beside stays.
  EXPECT_EQ(f.engine.test_player_move(sq("E5"), sq("D6")), MoveTest::legal);
  EXPECT_EQ(f.engine.test_player_move(sq("E4"), sq("D5")), MoveTest::illegal);  // rank 4
  EXPECT_EQ(f.engine.test_player_move(sq("E5"), sq("C6")), MoveTest::illegal);  // two files
  EXPECT_EQ(f.engine.test_player_move(sq("G5"), sq("F6")), MoveTest::illegal);  // not a pawn
}

TEST(SchachPlayerMove, PromotionTakesTheUpperCaseKeys) {
  const struct {
    char key;
    Code code;
  } keys[] = {{'P', 2}, {'N', 4}, {'B', 5}, {'R', 7}, {'Q', 9}};
  for (const auto& k : keys) {
    Fixture f(board_with({{"E7", 2}, {"E1", 99}}));
    ASSERT_TRUE(f.engine.make_player_move(sq("E7"), sq("E8")));
    EXPECT_FALSE(f.engine.promote(sq("E8"), 'q'));
    EXPECT_FALSE(f.engine.promote(sq("E8"), 'K'));
    EXPECT_EQ(f.board.at(sq("E8")), pawn);
    EXPECT_TRUE(f.engine.promote(sq("E8"), k.key));
    EXPECT_EQ(f.board.at(sq("E8")), k.code);
  }
  Fixture f(board_with({{"E6", 2}, {"E1", 99}}));
  EXPECT_FALSE(f.engine.make_player_move(sq("E6"), sq("E7")));
}

// --- The side swap --------------------------------------------------------------------------

TEST(SchachSwap, TurnsTheBoardAndChangesSigns) {
  Board start;
  start.load_start(false);
  start.set(sq("H8"), -9);
  start.set(sq("C4"), -4);
  Fixture f(start);
  f.engine.turn_board();
  EXPECT_EQ(f.board.at(sq("A1")), 9);     // from H8
  EXPECT_EQ(f.board.at(sq("F5")), 4);     // from C4
  EXPECT_EQ(f.board.at(sq("D1")), king);  // the king stood on E8
  EXPECT_EQ(f.board.at(sq("E8")), -queen);
  EXPECT_EQ(f.board.at(sq("D4")), empty);
  EXPECT_EQ(f.board.at(sq("H2")), pawn);
  EXPECT_EQ(f.board.colour(), -1);
  EXPECT_EQ(f.host.boards_drawn, 1);
  f.engine.turn_board();
  for (int x = 1; x <= 8; ++x)
    for (int y = 0; y <= 9; ++y) EXPECT_EQ(f.board.at(x, y), start.at(x, y));
  EXPECT_EQ(f.board.colour(), -1);  // set, not toggled
}

TEST(SchachStart, BlackChangesKingAndQueen) {
  Board b;
  b.load_start(true);
  EXPECT_EQ(b.at(sq("D1")), king);
  EXPECT_EQ(b.at(sq("E1")), queen);
  EXPECT_EQ(b.at(sq("D8")), -king);
  EXPECT_EQ(b.at(sq("E8")), -queen);
  EXPECT_EQ(b.colour(), -1);
  EXPECT_EQ(b.at(0, 1), off_board);
  EXPECT_EQ(b.at(sq("A9")), off_board);
}

// --- The computer's move ---------------------------------------------------------------------

TEST(SchachThreshold, FromTheStrength) {
  Fixture f(Board{});
  f.host.fixed = {0.6f};
  float strength = 0;
  f.engine.set_threshold_at_start(strength);
  EXPECT_EQ(strength, 1);
  EXPECT_FLOAT_EQ(f.engine.threshold(), 1.3f);
  strength = 24;
  f.engine.set_threshold_at_start(strength);
  EXPECT_FLOAT_EQ(f.engine.threshold(), 12.8f);
  f.engine.set_threshold_for_level(7);
  EXPECT_FLOAT_EQ(f.engine.threshold(), 3.5f);
  f.engine.set_threshold_for_self_play();
  EXPECT_FLOAT_EQ(f.engine.threshold(), 1.8f);
}

TEST(SchachMoveChoice, StrengthOneStopsAfterTheFirstPieceWhenTheThresholdAllows) {
  Board start;
  start.load_start(false);
  {
    Fixture f(start);
    f.host.fixed = {0.2f};  // threshold 1.1
    float strength = 1;
    f.engine.set_threshold_at_start(strength);
    const ComputerTurn turn = f.engine.play_computer_move();
    ASSERT_EQ(turn.outcome, ComputerOutcome::moved);
    EXPECT_EQ(name_of(turn.source) + name_of(turn.target), "A7A5");
    EXPECT_EQ(count_marks(f.host), 2 * 16);  // two candidates, sixteen player pieces each
    EXPECT_EQ(f.board.at(sq("A5")), -pawn);
    EXPECT_EQ(f.board.at(sq("A7")), empty);
    EXPECT_FALSE(turn.check);
  }
  {
    // Threshold 1.4: A5 (1.2) is not enough; the scan goes on to D7-D5 (1.5).
    Fixture f(start);
    f.host.fixed = {0.8f};
    float strength = 1;
    f.engine.set_threshold_at_start(strength);
    const ComputerTurn turn = f.engine.play_computer_move();
    EXPECT_EQ(name_of(turn.source) + name_of(turn.target), "D7D5");
  }
}

TEST(SchachMoveChoice, StrengthTwentyFourScansEveryMove) {
  Board start;
  start.load_start(true);
  Fixture f(start);
  float strength = 24;
  f.engine.set_threshold_at_start(strength);
  EXPECT_GE(f.engine.threshold(), 12.5f);
  EXPECT_LT(f.engine.threshold(), 13.0f);
  const ComputerTurn turn = f.engine.play_computer_move();
  EXPECT_EQ(turn.outcome, ComputerOutcome::moved);
  EXPECT_EQ(count_marks(f.host), 20 * 16);  // all twenty moves looked at
}

TEST(SchachMoveChoice, KnightTakingAQueenDefendedByAPawn) {
  Fixture f(board_with({{"A1", 99}, {"D4", 9}, {"C3", 2}, {"E6", -4}, {"H8", -99}}));
  f.host.fixed = {0.3f};
  const float p = 0.5f + 1.0f / 11 + 0.3f / 15;
  EXPECT_NEAR(f.engine.evaluate_candidate(sq("E6"), sq("D4")), 5 + p, 1e-5);
  EXPECT_EQ(f.board.at(sq("D4")), 9);  // taken back
  EXPECT_EQ(f.board.at(sq("E6")), -4);
}

TEST(SchachMoveChoice, RookTakingAKnightThatOnlyTheQueenDefends) {
  const float p = 0.5f + 1.0f / 11 + 0.3f / 15;
  {
    Fixture f(board_with({{"A1", 99}, {"D4", 4}, {"A4", 9}, {"D8", -7}, {"H8", -99}, {"G7", -5}}));
    f.host.fixed = {0.3f};
    EXPECT_NEAR(f.engine.evaluate_candidate(sq("D8"), sq("D4")), 4 + p, 1e-5);  // recapture
  }
  {
    Fixture f(board_with({{"A1", 99}, {"D4", 4}, {"A4", 9}, {"D8", -7}, {"H8", -99}}));
    f.host.fixed = {0.3f};
    EXPECT_NEAR(f.engine.evaluate_candidate(sq("D8"), sq("D4")), -7 + 4 + p, 1e-5);
    EXPECT_EQ(f.board.at(sq("A4")), 9);
    EXPECT_EQ(f.board.at(sq("D4")), 4);
  }
}

TEST(SchachMoveChoice, TheDearestPieceLostToACheaperAttackerCounts) {
  // After the king steps aside, the pawn on D5 attacks both the rook on C6 and the knight
  // on E6: T is -7.
  Fixture f(board_with({{"A1", 99}, {"D5", 2}, {"C6", -7}, {"E6", -4}, {"H8", -99}}));
  EXPECT_NEAR(f.engine.evaluate_candidate(sq("H8"), sq("H7")), -7 + 1 + 1.0f / 7, 1e-5);
}

TEST(SchachMoveChoice, EqualScoresKeepTheFirstCandidate) {
  Fixture f(board_with({{"E8", 99}, {"A7", -2}, {"H7", -2}, {"H1", -99}}));
  f.engine.set_threshold_for_level(24);
  const ComputerTurn turn = f.engine.play_computer_move();
  EXPECT_EQ(name_of(turn.source) + name_of(turn.target), "A7A5");  // H7-H5 scores the same
}

TEST(SchachMoveChoice, CheckIsRewardedAndReported) {
  Fixture f(board_with({{"E1", 99}, {"E5", 9}, {"E8", -7}, {"A8", -99}}));
  f.engine.set_threshold_for_level(24);
  const ComputerTurn turn = f.engine.play_computer_move();
  ASSERT_EQ(turn.outcome, ComputerOutcome::moved);
  EXPECT_EQ(name_of(turn.source) + name_of(turn.target), "E8E5");
  EXPECT_TRUE(turn.check);
  EXPECT_EQ(f.host.drawn.size(), 2u);
}

TEST(SchachMoveChoice, ThePawnReachingRankOneBecomesAQueen) {
  Fixture f(board_with({{"H8", 99}, {"A2", -2}, {"H3", -99}}));
  f.host.fixed = {0.5f};
  f.engine.set_threshold_for_level(0);
  const ComputerTurn turn = f.engine.play_computer_move();
  EXPECT_EQ(name_of(turn.source) + name_of(turn.target), "A2A1");
  EXPECT_EQ(f.board.at(sq("A1")), -queen);
  EXPECT_EQ(f.host.next_fixed, 0u);  // scored as a pawn: no random draw
}

TEST(SchachMoveChoice, ResignsWhenNoMoveSavesTheKing) {
  // The queen checks from G7, defended by the pawn; the rook could take the knight.
  Fixture f(board_with(
      {{"E1", 99}, {"B1", 4}, {"G7", 9}, {"F6", 2}, {"H8", -99}, {"A7", -2}, {"A1", -7}}));
  f.engine.set_threshold_for_level(2);
  const Board before = f.board;
  EXPECT_EQ(f.engine.play_computer_move().outcome, ComputerOutcome::resigns);
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y) EXPECT_EQ(f.board.at(x, y), before.at(x, y));
}

TEST(SchachMoveChoice, ResignsWithoutAnyMove) {
  Fixture f(board_with({{"E1", 99}, {"A1", -2}}));  // a pawn on its last rank
  EXPECT_EQ(f.engine.play_computer_move().outcome, ComputerOutcome::resigns);
}

TEST(SchachMoveChoice, AnnouncesMateWhenThePlayersKingCanBeTaken) {
  Fixture f(board_with({{"E1", 99}, {"E8", -7}, {"A8", -99}, {"H7", -2}}));
  f.engine.set_threshold_for_level(24);
  EXPECT_EQ(f.engine.play_computer_move().outcome, ComputerOutcome::mate);
  EXPECT_EQ(f.board.at(sq("E8")), -rook);
  EXPECT_EQ(f.board.at(sq("E1")), king);
  EXPECT_TRUE(f.host.drawn.empty());
}

TEST(SchachMoveChoice, AVeryLowThresholdNeverPlaysNoMove) {
  // A pawn without moves comes first in the scan; the king's moves follow.
  Fixture f(board_with({{"H1", 99}, {"A1", -2}, {"D5", -99}}));
  f.engine.set_threshold_for_level(-300);
  const ComputerTurn turn = f.engine.play_computer_move();
  ASSERT_EQ(turn.outcome, ComputerOutcome::moved);
  EXPECT_EQ(name_of(turn.source), "D5");
}

}  // namespace
}  // namespace schach::testing
