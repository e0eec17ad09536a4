// The target generator: orders of targets, the border, the pawns and nesting.
#include "schach/generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_host.h"

namespace schach::testing {
namespace {

// Records the targets of one generation as "E4 E5 ..." and may start a nested one.
class Recorder final : public Visitor {
 public:
  bool visit(Mode mode, Square, Square target) override {
    if (mode == Mode::evaluate) {
      outer += name_of(target) + " ";
      if (nested) nested(target);
    } else {
      inner += name_of(target) + " ";
    }
    return true;
  }
  std::string outer;
  std::string inner;
  std::function<void(Square)> nested;
};

std::string targets(Board board, const char* source, bool player_entry) {
  TestHost host;
  Recorder rec;
  Generator gen(board, host, rec);
  if (player_entry) {
    gen.player_targets(sq(source), Mode::evaluate);
  } else {
    gen.computer_targets(sq(source), Mode::evaluate);
  }
  return rec.outer;
}

struct Case {
  const char* what;
  std::vector<Placed> pieces;
  const char* source;
  bool player;
  const char* expected;
};

TEST(SchachGenerator, TargetsInTheirOrder) {
  const Case cases[] = {
      {"rook rays +x, -x, +y, -y",
       {{"D4", 7}},
       "D4",
       true,
       "E4 F4 G4 H4 C4 B4 A4 D5 D6 D7 D8 D3 D2 D1 "},
      {"rook stops at own piece, takes enemy",
       {{"A1", 7}, {"A2", 2}, {"C1", -4}},
       "A1",
       true,
       "B1 C1 "},
      {"bishop on rank 7 stops at the border of rank 9",
       {{"F7", 5}},
       "F7",
       true,
       "G8 E6 D5 C4 B3 A2 E8 G6 H5 "},
      {"queen: bishop rays, then rook rays",
       {{"A1", 9}, {"C3", -2}, {"A3", 4}},
       "A1",
       true,
       "B2 C3 B1 C1 D1 E1 F1 G1 H1 A2 "},
      {"knight skips squares off the board", {{"B1", 4}, {"D2", 2}}, "B1", true, "A3 C3 "},
      {"knight order", {{"D4", -4}}, "D4", false, "F5 F3 B3 B5 C6 C2 E2 E6 "},
      {"king in the corner: three neighbours, own ones skipped",
       {{"H8", -99}, {"G7", -2}, {"G8", 7}},
       "H8",
       false,
       "G8 H7 "},
      {"king x outer, y inner", {{"A1", 99}}, "A1", true, "A2 B1 B2 "},
      {"king in the middle", {{"D4", 99}}, "D4", true, "C3 C4 C5 D3 D5 E3 E4 E5 "},
      {"player pawn: double step, captures right then left",
       {{"E2", 2}, {"D3", -2}, {"F3", -4}},
       "E2",
       true,
       "E3 E4 F3 D3 "},
      {"player pawn blocked ahead: no double step", {{"E2", 2}, {"E3", -2}}, "E2", true, ""},
      {"player pawn: second square taken", {{"E2", 2}, {"E4", -2}}, "E2", true, "E3 "},
      {"player pawn beyond rank 2: single step", {{"E3", 2}}, "E3", true, "E4 "},
      {"player pawn does not take own pieces",
       {{"E4", 2}, {"D5", 4}, {"F5", -99}},
       "E4",
       true,
       "E5 F5 "},
      {"pawn left on rank 8 has no targets", {{"E8", 2}, {"D8", -9}}, "E8", true, ""},
      {"computer pawn: double step, captures left then right",
       {{"D7", -2}, {"C6", 2}, {"E6", 9}},
       "D7",
       false,
       "D6 D5 C6 E6 "},
      {"computer pawn: second square taken",
       {{"D7", -2}, {"D5", 2}, {"E6", -4}},
       "D7",
       false,
       "D6 "},
      {"computer pawn on the edge file", {{"A3", -2}, {"B2", 2}}, "A3", false, "A2 B2 "},
  };
  for (const Case& c : cases) {
    Board b;
    b.clear();
    for (const Placed& p : c.pieces) b.set(sq(p.square), p.code);
    EXPECT_EQ(targets(b, c.source, c.player), c.expected) << c.what;
  }
}

TEST(SchachGenerator, ThinkingMarkOnlyForThePlayersPieces) {
  const Board b = board_with({{"A1", 99}, {"H8", -99}});
  TestHost host;
  Recorder rec;
  Generator gen(b, host, rec);
  gen.player_targets(sq("A1"), Mode::evaluate);
  EXPECT_EQ(host.events, "*...");
  host.events.clear();
  gen.computer_targets(sq("H8"), Mode::evaluate);
  EXPECT_EQ(host.events, "...");
}

// A generation started inside a visit leaves the interrupted one where it was.
TEST(SchachGenerator, NestedGenerationsKeepTheirOwnState) {
  for (const char* outer_piece : {"king", "queen", "pawn"}) {
    Board b = board_with({{"A8", 9}, {"H1", -7}});
    std::string plain;
    const char* source = "D4";
    if (std::string(outer_piece) == "king") b.set(sq("D4"), 99);
    if (std::string(outer_piece) == "queen") b.set(sq("D4"), 9);
    if (std::string(outer_piece) == "pawn") {
      source = "D2";
      b.set(sq("D2"), 2);
      b.set(sq("E3"), -4);
    }
    plain = targets(b, source, true);

    TestHost host;
    Recorder rec;
    Generator gen(b, host, rec);
    int nested_runs = 0;
    rec.nested = [&](Square) {
      ++nested_runs;
      gen.player_targets(sq("A8"), Mode::legal);
      gen.computer_targets(sq("H1"), Mode::threat);
    };
    gen.player_targets(sq(source), Mode::evaluate);
    EXPECT_EQ(rec.outer, plain) << outer_piece;
    EXPECT_GT(nested_runs, 0);
    EXPECT_FALSE(rec.inner.empty());
  }
}

TEST(SchachGenerator, AVisitCanStopItsGeneration) {
  class StopAtSecond final : public Visitor {
   public:
    bool visit(Mode, Square, Square) override { return ++count < 2; }
    int count = 0;
  } stop;
  const Board b = board_with({{"D4", 9}});
  TestHost host;
  Generator gen(b, host, stop);
  EXPECT_FALSE(gen.player_targets(sq("D4"), Mode::evaluate));
  EXPECT_EQ(stop.count, 2);
}

}  // namespace
}  // namespace schach::testing
