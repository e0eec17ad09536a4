// The eating game's rules: item values, refused moves, the clock and winning a stage.

#include "happs/rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using happs::Cell;
using happs::MoveOutcome;

TEST(HappsRules, EachCharacterIsWorthItsPoints) {
  const struct {
    int code;
    int points;
  } cases[] = {{36, 1},  {4, 5},  {3, 10}, {6, 30},  {5, 50},
               {219, 0}, {32, 0}, {94, 0}, {'Z', 0}, {1, 0}};
  for (const auto& c : cases) EXPECT_EQ(happs::item_points(c.code), c.points) << c.code;
}

TEST(HappsRules, CardSymbolsSoundFivePairsAndTheDollarOneTone) {
  const happs::Item* club = happs::item_for(happs::club);
  ASSERT_NE(club, nullptr);
  EXPECT_EQ(club->high_hz, 4000);
  EXPECT_EQ(club->low_hz, 2000);
  const happs::Item* dollar = happs::item_for(happs::dollar);
  ASSERT_NE(dollar, nullptr);
  EXPECT_EQ(dollar->low_hz, 0);
  EXPECT_EQ(happs::item_for(happs::full_block), nullptr);
}

TEST(HappsRules, MovesAreRefusedByBlocksAndOutOfRowTwoUpwards) {
  const struct {
    int code;
    const char* key;
    int row;
    MoveOutcome outcome;
  } cases[] = {
      {219, "4", 10, MoveOutcome::refused}, {219, "8", 10, MoveOutcome::refused},
      {32, "8", 2, MoveOutcome::refused},   {'Z', "8", 2, MoveOutcome::refused},
      {'6', "8", 2, MoveOutcome::refused},  {32, "8", 3, MoveOutcome::moved},
      {36, "4", 2, MoveOutcome::moved},     {5, "2", 19, MoveOutcome::moved},
      {'Z', "6", 5, MoveOutcome::moved},    {94, "8", 2, MoveOutcome::exit},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(happs::move_outcome(c.code, c.key, c.row), c.outcome)
        << c.code << " key " << c.key << " row " << c.row;
  }
}

TEST(HappsRules, CursorKeysAndTheirLettersSetTheDirection) {
  const struct {
    std::string polled;
    const char* before;
    const char* after;
  } cases[] = {
      {std::string("\0H", 2), "", "8"},
      {std::string("\0K", 2), "8", "4"},
      {std::string("\0M", 2), "4", "6"},
      {std::string("\0P", 2), "6", "2"},
      {"H", "2", "8"},
      {"x", "6", "6"},
      {"", "4", "4"},
      {"h", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(happs::next_move_key(c.polled, c.before), c.after);
}

TEST(HappsRules, NeighbourLiesInTheKeysDirection) {
  const Cell at{10, 40};
  EXPECT_EQ(happs::neighbour(at, "8"), (Cell{9, 40}));
  EXPECT_EQ(happs::neighbour(at, "2"), (Cell{11, 40}));
  EXPECT_EQ(happs::neighbour(at, "4"), (Cell{10, 39}));
  EXPECT_EQ(happs::neighbour(at, "6"), (Cell{10, 41}));
}

TEST(HappsRules, TimeLeftCountsDownFromSixtyAndIgnoresTheHours) {
  const struct {
    const char* time;
    int frozen;
    int left;
  } cases[] = {
      {"00:00:00", 0, 60}, {"00:00:59", 0, 1},  {"00:01:00", 0, 0},  {"00:01:05", 0, -5},
      {"05:00:30", 0, 30}, {"00:02:00", 1, 60}, {"00:00:10", 1, 60},
  };
  for (const auto& c : cases) EXPECT_EQ(happs::time_left(c.time, c.frozen), c.left) << c.time;
}

TEST(HappsRules, AStageIsWonAtTheExitWithOneHundredFiftyPointsPerLevel) {
  EXPECT_FALSE(happs::stage_won(true, 149, 1));
  EXPECT_TRUE(happs::stage_won(true, 150, 1));
  EXPECT_FALSE(happs::stage_won(true, 299, 2));
  EXPECT_TRUE(happs::stage_won(true, 300, 2));
  EXPECT_FALSE(happs::stage_won(false, 500, 1));
}

TEST(HappsRules, BonusItemsKeepOutOfRowTwentyButBlocksMayLieThere) {
  EXPECT_FALSE(happs::field_cell_redrawn({20, 40}));
  EXPECT_TRUE(happs::bonus_cell_redrawn({20, 40}));
  for (const Cell cell : {Cell{2, 2}, Cell{20, 78}, Cell{1, 10}}) {
    EXPECT_TRUE(happs::field_cell_redrawn(cell));
    EXPECT_TRUE(happs::bonus_cell_redrawn(cell));
  }
  EXPECT_TRUE(happs::field_cell_redrawn({5, 79}));
  EXPECT_FALSE(happs::field_cell_redrawn({19, 78}));
  EXPECT_FALSE(happs::bonus_cell_redrawn({19, 78}));
}

TEST(HappsRules, TheEdgeZoneIsTwoCellsDeep) {
  EXPECT_TRUE(happs::in_edge_zone({2, 40}));
  EXPECT_TRUE(happs::in_edge_zone({20, 40}));
  EXPECT_TRUE(happs::in_edge_zone({10, 2}));
  EXPECT_TRUE(happs::in_edge_zone({10, 78}));
  EXPECT_FALSE(happs::in_edge_zone({3, 3}));
  EXPECT_FALSE(happs::in_edge_zone({19, 77}));
}

}  // namespace
