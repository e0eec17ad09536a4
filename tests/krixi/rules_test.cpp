// The worm game's rules on a screen memory of its own: scoring and growth, steering, the
// worm running into itself, the rooms and doors on both layouts, and the first mushroom.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "krixi/options.h"
#include "krixi/rooms.h"
#include "krixi/screen.h"
#include "krixi/worm.h"

namespace krixi {
namespace {

// 80x25 cells of two bytes, blank with attribute 7, as after clearing the screen.
class FakeScreen final : public ScreenMemory {
 public:
  FakeScreen() {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      bytes[i] = 32;
      bytes[i + 1] = 7;
    }
  }
  int peek(int offset) override { return bytes.at(static_cast<std::size_t>(offset)); }
  void poke(int offset, int value) override {
    bytes.at(static_cast<std::size_t>(offset)) = static_cast<std::uint8_t>(value);
  }
  int character(int x, int y, int stride) { return peek(cell_offset(x, y, stride)); }
  int attribute(int x, int y, int stride) { return peek(cell_offset(x, y, stride) + 1); }

  std::array<std::uint8_t, 4000> bytes{};
};

TEST(KrixiScore, FirstMushroomOnLeichtInRoomOne) {
  const Difficulty& leicht = difficulties[0];
  const int max_length =
      grown_max_length(start_max_length, leicht.grow_per_room, 1, leicht.grow_base);
  EXPECT_EQ(max_length, 28);
  EXPECT_EQ(mushroom_score({leicht.lives, leicht.extra_life_room, 1, leicht.grow_base,
                            leicht.grow_per_room, max_length, leicht.min_delay}),
            126);
}

TEST(KrixiScore, MaximumLengthStopsAt240) {
  const Difficulty& schwierig = difficulties[1];
  int max_length = start_max_length;
  for (int i = 0; i < 5; ++i)
    max_length = grown_max_length(max_length, schwierig.grow_per_room, 11, schwierig.grow_base);
  EXPECT_EQ(max_length, 240);
  EXPECT_EQ(grown_max_length(230, 3, 1, 10), 240);
  EXPECT_EQ(grown_max_length(227, 3, 1, 10), 240);
  EXPECT_EQ(grown_max_length(226, 3, 1, 10), 239);
}

TEST(KrixiSteering, ReverseKeysKeepTheWay) {
  struct Case {
    int code;
    int direction;
    Steering expected;
  };
  const Case cases[] = {
      {key_right, dir_up, {1, 0, dir_right}},  {key_right, dir_left, {-1, 0, dir_left}},
      {key_left, dir_down, {-1, 0, dir_left}}, {key_left, dir_right, {1, 0, dir_right}},
      {key_up, dir_right, {0, -1, dir_up}},    {key_up, dir_down, {0, 1, dir_down}},
      {key_down, dir_left, {0, 1, dir_down}},  {key_down, dir_up, {0, -1, dir_up}},
      {'M', dir_up, {1, 0, dir_right}},  // only the last character counts: M is 77
  };
  for (const Case& c : cases) {
    const auto s = steering(c.code, c.direction);
    ASSERT_TRUE(s.has_value()) << c.code;
    EXPECT_EQ(*s, c.expected) << "key " << c.code << " direction " << c.direction;
  }
  EXPECT_FALSE(steering('x', dir_up).has_value());
  EXPECT_FALSE(steering(0, dir_up).has_value());
}

// Steps the worm as the game does on empty cells; returns the character found.
int step(Worm& worm, FakeScreen& screen, int code, int max_length) {
  worm.steer(code);
  EXPECT_TRUE(worm.leave_head(screen, 80, first_body_colour));
  const int found = worm.advance(screen, 80);
  if (found == empty_char) {
    worm.draw_head(screen, 80);
    worm.drop_tail(screen, 80, max_length);
  }
  return found;
}

TEST(KrixiWorm, KeepsItsLengthAndLeavesNothingBehind) {
  FakeScreen screen;
  Worm worm;
  worm.start(1);
  ASSERT_EQ(worm.advance(screen, 80), empty_char);  // the first step, before any key
  worm.draw_head(screen, 80);
  worm.drop_tail(screen, 80, 4);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(step(worm, screen, -1, 4), empty_char);
  EXPECT_EQ(worm.length(), 4u);
  EXPECT_EQ(worm.head(), (Cell{19, 9}));
  EXPECT_EQ(screen.character(19, 9, 80), head_char);
  EXPECT_EQ(screen.attribute(19, 9, 80), head_attr);
  EXPECT_EQ(screen.character(19, 10, 80), body_char);
  EXPECT_EQ(screen.attribute(19, 10, 80), first_body_colour);
  EXPECT_EQ(screen.character(19, 12, 80), body_char);
  EXPECT_EQ(screen.character(19, 13, 80), empty_char);
  EXPECT_EQ(screen.attribute(19, 13, 80), cleared_attr);
  // The start cell was never drawn.
  EXPECT_EQ(screen.attribute(19, 19, 80), 7);
}

// A worm of four cells turning in a square runs into its own tail, although the tail
// would have gone in the same step.
TEST(KrixiWorm, RunningOntoTheTailIsACollision) {
  FakeScreen screen;
  Worm worm;
  worm.start(1);
  worm.advance(screen, 80);
  worm.draw_head(screen, 80);
  worm.drop_tail(screen, 80, 4);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(step(worm, screen, -1, 4), empty_char);  // up to row 15
  ASSERT_EQ(step(worm, screen, key_right, 4), empty_char);
  ASSERT_EQ(step(worm, screen, key_down, 4), empty_char);
  // The worm: (19,16) tail, (19,15), (20,15), (20,16) head; left leads onto the tail.
  EXPECT_EQ(step(worm, screen, key_left, 4), body_char);
}

TEST(KrixiWorm, FirstKeyOfARoomIsJudgedByTheLastStepBefore) {
  FakeScreen screen;
  Worm worm;
  worm.start(1);
  worm.advance(screen, 80);
  worm.draw_head(screen, 80);
  ASSERT_EQ(step(worm, screen, key_right, 15), empty_char);
  ASSERT_EQ(step(worm, screen, key_down, 15), empty_char);
  EXPECT_EQ(worm.direction(), dir_down);

  // The room is built again; the worm starts going up, but its last step went down.
  FakeScreen fresh;
  worm.start(1);
  ASSERT_EQ(worm.advance(fresh, 80), empty_char);
  worm.draw_head(fresh, 80);
  EXPECT_EQ(step(worm, fresh, key_up, 15), empty_char);  // back into the start cell
  EXPECT_EQ(worm.head(), (Cell{19, 19}));
  EXPECT_EQ(worm.direction(), dir_down);
}

// A run starts with no direction: the first key may even turn the going-up worm down,
// back into its start cell, which was never drawn.
TEST(KrixiWorm, FirstKeyOfARunMayTurnAnyWay) {
  FakeScreen screen;
  Worm worm;
  worm.start(1);
  ASSERT_EQ(worm.advance(screen, 80), empty_char);
  worm.draw_head(screen, 80);
  EXPECT_EQ(step(worm, screen, key_down, 15), empty_char);
  EXPECT_EQ(worm.head(), (Cell{19, 19}));
  EXPECT_EQ(worm.direction(), dir_down);
}

TEST(KrixiWorm, RoomThreeStartsOneRowHigher) {
  Worm worm;
  worm.start(3);
  EXPECT_EQ(worm.head(), (Cell{19, 18}));
  worm.start(4);
  EXPECT_EQ(worm.head(), (Cell{19, 19}));
}

// Cells of the rooms by 1-based row and column, on both strides.
struct RoomCell {
  int room;
  int row;
  int column;
  int character;
  int attribute;
};

TEST(KrixiRooms, BuildersWriteTheSameCellsOnBothLayouts) {
  const RoomCell cells[] = {
      {2, 14, 6, wall_char, obstacle_attr},
      {2, 14, 36, wall_char, obstacle_attr},
      {2, 14, 5, empty_char, 7},
      {2, 14, 37, empty_char, 7},
      {3, 20, 20, wall_char, obstacle_attr},
      {3, 19, 20, empty_char, 7},
      {4, 23, 19, wall_char, obstacle_attr},
      {4, 7, 33, wall_char, obstacle_attr},
      {5, 12, 20, empty_char, 7},
      {5, 12, 39, wall_char, obstacle_attr},
      {6, 20, 13, wall_char, obstacle_attr},
      {6, 20, 14, empty_char, 7},
      {7, 14, 39, wall_char, obstacle_attr},
      {8, 6, 21, wall_char, obstacle_attr},
      {9, 8, 19, wall_char, obstacle_attr},
      {10, 5, 23, empty_char, cleared_attr},
      {10, 5, 24, wall_char, obstacle_attr},
      {10, 22, 38, wall_char, obstacle_attr},
      {11, 14, 6, wall_char, obstacle_attr},
      {11, 13, 31, empty_char, cleared_attr},
      {11, 13, 32, wall_char, obstacle_attr},
      {1, 14, 20, empty_char, 7},
  };
  for (const int stride : {80, 160}) {
    for (const RoomCell& c : cells) {
      FakeScreen screen;
      build_room(screen, c.room, stride);
      EXPECT_EQ(screen.character(c.column - 1, c.row - 1, stride), c.character)
          << "room " << c.room << " row " << c.row << " column " << c.column << " stride "
          << stride;
      EXPECT_EQ(screen.attribute(c.column - 1, c.row - 1, stride), c.attribute)
          << "room " << c.room << " row " << c.row << " column " << c.column << " stride "
          << stride;
    }
  }
}

TEST(KrixiRooms, NothingBeyondColumn40OnTheMonochromeLayout) {
  for (int room = 1; room <= room_count; ++room) {
    FakeScreen screen;
    build_room(screen, room, 160);
    open_doors(screen, 160);
    for (int y = 0; y < 25; ++y)
      for (int x = field_columns; x < 80; ++x)
        ASSERT_EQ(screen.character(x, y, 160), empty_char) << room << " " << x << " " << y;
  }
}

TEST(KrixiRooms, DoorsAndBorderCorner) {
  EXPECT_EQ(door_offsets(80), (std::array<int, 4>{198, 1878, 960, 1038}));
  EXPECT_EQ(door_offsets(160), (std::array<int, 4>{358, 3718, 1920, 1998}));
  EXPECT_EQ(border_corner_offset(80), 1918);
  EXPECT_EQ(border_corner_offset(160), 3758);
  FakeScreen screen;
  open_doors(screen, 160);
  EXPECT_EQ(screen.character(0, 12, 160), door_char);
  EXPECT_EQ(screen.attribute(0, 12, 160), door_attr);
}

TEST(KrixiMushrooms, FirstMushroomLandsTwoRowsLower) {
  // The smallest random numbers put it at column 3 of row 6 (1-based) on both layouts.
  EXPECT_EQ(first_mushroom_offset(0.0f, 0.0f, 80), cell_offset(2, 5, 80));
  EXPECT_EQ(first_mushroom_offset(0.0f, 0.0f, 160), cell_offset(2, 5, 160));
  // A fractional row moves it along the row: half a row is 20 columns further.
  EXPECT_EQ(first_mushroom_offset(0.0f, 0.5f / 18.0f, 80), cell_offset(22, 5, 80));
}

TEST(KrixiMushrooms, FirstMushroomNeedsABlankCharacterByteInTheField) {
  FakeScreen screen;
  EXPECT_TRUE(first_mushroom_fits(screen, cell_offset(10, 10, 80), 80));
  EXPECT_FALSE(first_mushroom_fits(screen, cell_offset(10, 10, 80) + 1, 80));  // attribute
  screen.poke(cell_offset(10, 10, 80), wall_char);
  EXPECT_FALSE(first_mushroom_fits(screen, cell_offset(10, 10, 80), 80));
  // On the monochrome layout the right half of a row is outside the field.
  EXPECT_TRUE(first_mushroom_fits(screen, cell_offset(39, 10, 160), 160));
  EXPECT_FALSE(first_mushroom_fits(screen, cell_offset(40, 10, 160), 160));
  EXPECT_FALSE(first_mushroom_fits(screen, cell_offset(79, 10, 160), 160));
}

TEST(KrixiMushrooms, LaterMushroomsStayInsideTheField) {
  EXPECT_EQ(next_mushroom_cell(0.0f, 0.0f), (Cell{2, 3}));
  EXPECT_EQ(next_mushroom_cell(0.99999f, 0.99999f), (Cell{37, 20}));
}

TEST(KrixiOptions, KeyValuesAndTitleColumns) {
  EXPECT_EQ(key_value("7"), 7);
  EXPECT_EQ(key_value("x"), 0);
  EXPECT_EQ(key_value(std::string_view("\0H", 2)), 0);
  EXPECT_EQ(title_column("WAHNSINNSMACKER"), 3);
  EXPECT_EQ(title_column("NIETE"), 8);
  EXPECT_EQ(title_column("ANFÄNGER"), 7);
  EXPECT_EQ(player_titles[11], "WAHNSINNSMACKER");
}

}  // namespace
}  // namespace krixi
