// The rules of the play, cell by cell on a page without the PC.

#include <gtest/gtest.h>

#include <algorithm>

#include "knusp/maze.h"
#include "knusp/play.h"
#include "tests/knusp/fake_stage.h"

namespace knusp {
namespace {

using testing::FakeStage;

// Puts ghost i (0-3) on a cell as if it had stepped there.
void place_ghost(FakeStage& s, int i, int r, int c, int attr) {
  Ghost& g = s.rules.ghosts[static_cast<std::size_t>(i)];
  const int k = s.cell(r, c);
  g.cell = k;
  g.remembered_code = s.code(k);
  g.remembered_attr = s.attr(k);
  s.put(k, code_first_ghost + i, attr);
}

void place_mumpel(FakeStage& s, int r, int c) {
  s.put(s.rules.mumpel_cell, code_free, 7);
  s.rules.mumpel_cell = s.cell(r, c);
  s.rules.remembered_attr = s.attr(s.rules.mumpel_cell);
  s.put(s.rules.mumpel_cell, code_mumpel, attr_mumpel);
}

TEST(KnuspMaze, HoldsItsItemsAndMarkedCellsAtBothWidths) {
  for (const Geometry& g : {colour_geometry, mono_geometry}) {
    FakeStage s(g);
    s.draw();
    int dots = 0;
    int pills = 0;
    for (int r = 1; r <= maze_rows; ++r)
      for (int c = 1; c <= maze_columns; ++c) {
        dots += s.code_at(r, c) == code_dot;
        pills += s.code_at(r, c) == code_pill;
      }
    EXPECT_EQ(dots + pills, items_per_level);
    EXPECT_EQ(pills, 4);
    int blank_decisions = 0;
    for (const MazeCell& d : decision_cells) {
      EXPECT_EQ(s.attr_at(d.row, d.column), attr_decision);
      const int code = s.code_at(d.row, d.column);
      EXPECT_TRUE(code == code_dot || code == code_free) << d.row << "," << d.column;
      blank_decisions += code == code_free;
    }
    EXPECT_EQ(blank_decisions, 6);
    for (const MazeCell& p : pill_cells) {
      EXPECT_EQ(s.code_at(p.row, p.column), code_pill);
      EXPECT_EQ(s.attr_at(p.row, p.column), attr_pill);
    }
    EXPECT_EQ(s.code_at(mumpel_start.row, mumpel_start.column), code_mumpel);
    EXPECT_EQ(s.code_at(12, 20), 196);  // the house door is a wall
    EXPECT_TRUE(is_wall(196));
  }
}

TEST(KnuspMumpel, RequestIntoAWallKeepsTheOldWayAndTurnsWhereItIsFree) {
  FakeStage s;
  s.draw();
  s.rules.requested_direction = dir_left;
  s.rules.mumpel_step();  // (20,20) -> (20,19)
  s.rules.requested_direction = dir_up;
  s.rules.mumpel_step();  // (19,19) is a wall: on to (20,18)
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(20, 18));
  EXPECT_EQ(s.rules.direction, dir_left);
  s.rules.mumpel_step();  // (19,18) is free: up
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(19, 18));
  EXPECT_EQ(s.rules.direction, dir_up);
  EXPECT_EQ(s.code_at(20, 18), code_free);
  EXPECT_EQ(s.code_at(19, 18), code_mumpel);
  EXPECT_EQ(s.rules.player.score, 30);
}

TEST(KnuspMumpel, StopsWhenRequestAndOldWayAreBlocked) {
  FakeStage s;
  s.draw();
  for (int d : {dir_left, dir_left, dir_up, dir_up}) {  // to (18,18), heading up
    s.rules.requested_direction = d;
    s.rules.mumpel_step();
  }
  ASSERT_EQ(s.rules.mumpel_cell, s.cell(18, 18));
  s.rules.requested_direction = dir_right;  // (18,19) and (17,18) are walls
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(18, 18));
  EXPECT_EQ(s.rules.direction, dir_none);
  s.rules.mumpel_step();  // he stays until a free way is asked for
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(18, 18));
  s.rules.requested_direction = dir_left;
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(18, 17));
}

TEST(KnuspTunnel, MumpelComesOutTwoCellsInAndAGhostOne) {
  struct Case {
    int from_column;
    int direction;
    int mumpel_column;
    int ghost_column;
  };
  for (const Case& t : {Case{3, dir_left, 36, 37}, Case{37, dir_right, 4, 3}}) {
    FakeStage s;
    s.draw();
    place_mumpel(s, 12, t.from_column);
    s.rules.direction = t.direction;
    s.rules.requested_direction = t.direction;
    s.rules.mumpel_step();
    EXPECT_EQ(s.rules.mumpel_cell, s.cell(12, t.mumpel_column));
    EXPECT_EQ(s.code_at(12, t.from_column), code_free);

    FakeStage h;
    h.draw();
    place_ghost(h, 0, 12, t.from_column, 13);
    h.rules.ghosts[0].direction = t.direction;
    h.rules.ghost_phase();
    EXPECT_EQ(h.rules.ghosts[0].cell, h.cell(12, t.ghost_column));
    EXPECT_EQ(h.code_at(12, t.ghost_column), code_first_ghost);
    EXPECT_EQ(h.code_at(12, t.from_column), code_free);
  }
}

TEST(KnuspGhosts, TheCoinOrdersTheWishes) {
  // The ghost at the junction (4,18); Mumpel up and to the right at (2,30): order A tries
  // up first, order B right. Fleeing, both wishes point down (a wall) and left.
  struct Case {
    float coin;
    int energy;
    int expected;
  };
  for (const Case& t : {Case{0.3f, 0, dir_up}, Case{0.5f, 0, dir_up}, Case{0.7f, 0, dir_right},
                        Case{0.3f, 20, dir_left}, Case{0.7f, 20, dir_left}}) {
    FakeStage s;
    s.draw();
    s.rules.mumpel_cell = s.cell(2, 30);
    s.rules.energy_timer = t.energy;
    s.coins = {t.coin};
    EXPECT_EQ(s.rules.choose_direction(s.cell(4, 18)), t.expected) << t.coin << " " << t.energy;
  }
}

TEST(KnuspGhosts, FirstThreeFramesOfALevel) {
  for (const Geometry& g : {colour_geometry, mono_geometry}) {
    FakeStage s(g);
    s.draw();
    s.coins = {0.3f, 0.7f, 0.3f, 0.7f};
    s.rules.frame();
    for (const Ghost& gh : s.rules.ghosts) EXPECT_EQ(gh.cell, s.cell(10, 20));
    EXPECT_EQ(s.code_at(10, 20), 6);
    EXPECT_EQ(s.attr_at(10, 20), 10);
    EXPECT_EQ(s.code_at(11, 20), code_free);
    ASSERT_EQ(s.delays.size(), 1u);
    EXPECT_EQ(s.delays[0], 50);

    s.rules.frame();
    for (const Ghost& gh : s.rules.ghosts) EXPECT_EQ(gh.cell, s.cell(9, 20));
    EXPECT_EQ(s.code_at(9, 20), 6);
    EXPECT_EQ(s.code_at(10, 20), code_free);

    // The wall above makes each choose: Mumpel is below, in the same column.
    s.rules.frame();
    EXPECT_EQ(s.rules.ghosts[0].cell, s.cell(10, 20));
    EXPECT_EQ(s.rules.ghosts[1].cell, s.cell(9, 21));
    EXPECT_EQ(s.rules.ghosts[2].cell, s.cell(10, 20));
    EXPECT_EQ(s.rules.ghosts[3].cell, s.cell(9, 21));
    EXPECT_EQ(s.code_at(10, 20), 5);
    EXPECT_EQ(s.code_at(9, 21), 6);
    EXPECT_EQ(s.code_at(9, 20), code_free);
    // The decision cell's mark travels with the ghosts standing on it.
    EXPECT_EQ(s.rules.ghosts[3].remembered_attr, attr_decision);
    EXPECT_EQ(s.next_coin, 4u);
  }
}

TEST(KnuspGhosts, MoveOnlyOnEvenEnergyFrames) {
  FakeStage s;
  s.draw();
  s.rules.energy_timer = 5;
  s.rules.ghost_phase();
  EXPECT_EQ(s.rules.ghosts[0].cell, s.cell(11, 20));
  s.rules.energy_timer = 4;
  s.rules.ghost_phase();
  EXPECT_EQ(s.rules.ghosts[0].cell, s.cell(10, 20));
  EXPECT_EQ(s.attr_at(10, 20), 248);  // timer 1 to 10: blinking grey
}

TEST(KnuspEating, AGhostCarryingADotIsEatenWithTheDot) {
  FakeStage s;
  s.draw();
  place_ghost(s, 1, 20, 21, 120);
  s.rules.energy_timer = 20;
  s.rules.requested_direction = dir_right;
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.player.score, 200 + 10);
  EXPECT_EQ(s.rules.player.dots, 1);
  EXPECT_EQ(s.rules.ghost_value, 400);
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(20, 21));
  EXPECT_EQ(s.code_at(20, 21), code_mumpel);
  EXPECT_EQ(s.rules.ghosts[1].cell, s.cell(11, 20));
  EXPECT_EQ(s.code_at(11, 20), 4);
  EXPECT_EQ(s.attr_at(11, 20), 120);
  EXPECT_EQ(s.tones, 40);
  EXPECT_EQ(s.delays.size(), 2u);
}

TEST(KnuspEating, FourGhostsInOneEnergyTime) {
  FakeStage s;
  s.draw();
  for (int i = 0; i < 4; ++i) place_ghost(s, i, 20, 21 + i, 120);
  s.rules.energy_timer = 30;
  s.rules.requested_direction = dir_right;
  for (int i = 0; i < 4; ++i) s.rules.mumpel_step();
  EXPECT_EQ(s.rules.player.score, 200 + 400 + 800 + 1600 + 4 * 10);
  EXPECT_EQ(s.rules.energy_timer, 1);
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.energy_timer, 0);
  EXPECT_EQ(s.rules.ghost_value, 3200);
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.ghost_value, ghost_value_at_rest);
}

TEST(KnuspEating, TheLastItemUnderAGhostCompletesTheLevel) {
  FakeStage s;
  s.draw();
  place_ghost(s, 2, 20, 21, 120);
  s.rules.player.dots = items_per_level - 1;
  s.rules.energy_timer = 20;
  s.rules.requested_direction = dir_right;
  s.rules.mumpel_step();
  EXPECT_EQ(s.levels_drawn, 1);
  EXPECT_EQ(s.rules.player.level, 2);
  EXPECT_EQ(s.rules.player.dots, 0);
  EXPECT_EQ(s.rules.energy_timer, 0);
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(20, 20));
  EXPECT_EQ(s.code_at(20, 21), code_dot);  // a fresh maze
}

TEST(KnuspEating, ThePillStopsBlinkingAndStartsTheEnergyTime) {
  FakeStage s;
  s.draw();
  place_mumpel(s, 20, 3);
  s.rules.requested_direction = dir_left;
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.player.score, 50);
  EXPECT_EQ(s.rules.energy_timer, 50);
  s.rules.requested_direction = dir_up;
  s.rules.mumpel_step();
  EXPECT_EQ(s.code_at(20, 2), code_free);
  EXPECT_EQ(s.attr_at(20, 2), attr_plain);
}

TEST(KnuspBonus, ComesAndGoesThroughStackedGhosts) {
  FakeStage s;
  s.draw();
  // Ghost 2 shows on the bonus cell and remembers ghost 1, which remembers the free cell.
  s.rules.ghosts[0] = Ghost{s.cell(15, 20), dir_left, code_free, 7};
  s.rules.ghosts[1] = Ghost{s.cell(15, 20), dir_left, 3, 13};
  s.put(s.cell(15, 20), 4, 12);
  s.rules.player.dots = 119;
  s.rules.requested_direction = dir_left;
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.ghosts[0].remembered_code, code_bonus);
  EXPECT_EQ(s.rules.ghosts[0].remembered_attr, 12);
  EXPECT_EQ(s.rules.ghosts[1].remembered_code, 3);
  EXPECT_EQ(s.code_at(15, 20), 4);
  s.rules.player.dots = 159;
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.ghosts[0].remembered_code, code_free);
  EXPECT_EQ(s.rules.ghosts[0].remembered_attr, 7);

  // On a free cell the item shows at once, in the cell's own colour, and goes again.
  FakeStage f;
  f.draw();
  f.rules.player.dots = 199;
  f.rules.requested_direction = dir_left;
  f.rules.mumpel_step();
  EXPECT_EQ(f.code_at(15, 20), code_bonus);
  EXPECT_EQ(f.attr_at(15, 20), 7);
  f.rules.player.dots = 239;
  f.rules.mumpel_step();
  EXPECT_EQ(f.code_at(15, 20), code_free);
}

TEST(KnuspScore, ExactlyTenThousandGivesOneExtraLife) {
  FakeStage s;
  s.draw();
  s.rules.player.score = 9990;
  s.rules.requested_direction = dir_left;
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.player.score, 10000);
  EXPECT_EQ(s.rules.player.lives, 4);
  EXPECT_EQ(s.lives_shown, std::vector<int>{3});
  EXPECT_EQ(std::count(s.music_played.begin(), s.music_played.end(), std::string(extra_life_music)),
            1);
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.player.lives, 4);

  FakeStage b;  // the bonus item from 9950 crosses too
  b.draw();
  b.rules.player.score = 9950;
  b.put(b.cell(20, 19), code_bonus, 7);
  b.rules.requested_direction = dir_left;
  b.rules.mumpel_step();
  EXPECT_EQ(b.rules.player.score, 10050);
  EXPECT_EQ(b.rules.player.lives, 4);
}

TEST(KnuspCollision, AGhostRunningIntoMumpelCostsALife) {
  FakeStage s;
  s.draw();
  place_mumpel(s, 24, 5);
  place_ghost(s, 0, 24, 7, 13);
  place_ghost(s, 3, 24, 12, 10);
  s.rules.ghosts[0].direction = dir_left;
  s.rules.ghosts[3].direction = dir_left;
  s.rules.ghost_phase();  // to (24,6), next to him
  s.rules.ghost_phase();
  EXPECT_EQ(s.rules.player.lives, 2);
  EXPECT_EQ(s.lives_erased, std::vector<int>{1});
  EXPECT_EQ(s.lives_lost, 1);
  EXPECT_EQ(s.code_at(24, 5), code_free);
  EXPECT_EQ(s.code_at(24, 6), code_dot);  // the ghost gave back what it covered
  EXPECT_EQ(s.code_at(24, 11), code_dot);
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(20, 20));
  EXPECT_EQ(s.code_at(20, 20), code_mumpel);
  EXPECT_EQ(s.rules.direction, dir_none);
  // All four were sent home; the phase then went on with ghosts 2 to 4.
  EXPECT_EQ(s.rules.ghosts[0].cell, s.cell(11, 20));
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(s.rules.ghosts[i].cell, s.cell(10, 20));
  EXPECT_EQ(s.code_at(10, 20), 6);
  EXPECT_EQ(s.outside_writes, 0);
}

// A lost life that passes the turn ends the frame: the other ghosts, the step delay and
// Mumpel's step belong to the page just left. The next frame is the first on the fresh
// level, where all four ghosts step up from the start together.
TEST(KnuspCollision, APassedTurnBeginsTheFrameLoopAfresh) {
  FakeStage s;
  s.draw();
  s.turn_change = true;
  place_mumpel(s, 24, 5);
  place_ghost(s, 0, 24, 6, 13);
  s.rules.ghosts[0].direction = dir_left;
  s.rules.requested_direction = dir_right;
  s.rules.frame();
  EXPECT_EQ(s.lives_lost, 1);
  for (const Ghost& g : s.rules.ghosts) EXPECT_EQ(g.cell, s.cell(11, 20));
  EXPECT_EQ(s.delays.size(), 2u);  // only the two delays of the lost life
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(20, 20));
  EXPECT_EQ(s.code_at(20, 20), code_mumpel);

  s.rules.frame();
  for (const Ghost& g : s.rules.ghosts) EXPECT_EQ(g.cell, s.cell(10, 20));
  EXPECT_EQ(s.code_at(10, 20), 6);
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(20, 21));  // he sets off in the last requested way
}

TEST(KnuspCollision, HeadingForEachOtherTheyCannotPass) {
  FakeStage s;
  s.draw();
  place_mumpel(s, 24, 5);
  place_ghost(s, 1, 24, 8, 12);
  s.rules.ghosts[1].direction = dir_left;
  s.rules.requested_direction = dir_right;
  s.rules.frame();  // the ghost to (24,7), Mumpel to (24,6)
  EXPECT_EQ(s.lives_lost, 0);
  s.rules.frame();  // the ghost runs into him
  EXPECT_EQ(s.lives_lost, 1);
}

TEST(KnuspCollision, MumpelRunningIntoAGhostCostsALife) {
  FakeStage s;
  s.draw();
  place_ghost(s, 1, 20, 21, 12);
  s.rules.requested_direction = dir_right;
  s.rules.mumpel_step();
  EXPECT_EQ(s.lives_lost, 1);
  EXPECT_EQ(s.rules.player.score, 0);
  EXPECT_EQ(s.code_at(20, 21), code_dot);
  EXPECT_EQ(s.code_at(20, 20), code_mumpel);
}

TEST(KnuspCollision, AGhostSentHomeOntoMumpelNeverCopiesHim) {
  FakeStage s;
  s.draw();
  // Mumpel on the ghosts' start eats a ghost above him: it is sent home under him.
  place_mumpel(s, 11, 20);
  place_ghost(s, 0, 10, 20, 120);
  s.rules.energy_timer = 20;
  s.rules.requested_direction = dir_up;
  s.rules.mumpel_step();
  EXPECT_EQ(s.rules.ghosts[0].remembered_code, code_free);
  EXPECT_EQ(s.rules.mumpel_cell, s.cell(10, 20));
  s.rules.energy_timer = 0;
  s.rules.mumpel_step();  // on to (9,20)
  s.rules.ghost_phase();  // the ghost leaves the start: no second Mumpel appears
  EXPECT_EQ(s.rules.ghosts[0].cell, s.cell(10, 20));
  int mumpels = 0;
  for (int c : s.codes) mumpels += c == code_mumpel;
  EXPECT_EQ(mumpels, 1);
}

}  // namespace
}  // namespace knusp
