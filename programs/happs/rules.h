#pragma once
// The rules of the eating game, apart from the screen: what each field character is worth
// when the player runs into it, which moves are refused, where items may be placed, the
// clock and when a stage is won.

#include <array>
#include <string>
#include <string_view>

namespace happs {

// Field characters (code page 437).
inline constexpr int blank = 32;
inline constexpr int full_block = 219;
inline constexpr int dollar = 36;
inline constexpr int diamond = 4;
inline constexpr int heart = 3;
inline constexpr int spade = 6;
inline constexpr int club = 5;
inline constexpr int exit_mark = 94;  // the caret in the top-left corner of the border
inline constexpr int smiling_face = 1;
inline constexpr int inverse_smiling_face = 2;

// An item the player eats: its points and its sound. The dollar sounds one tone of
// `single_ticks`; the card symbols sound five pairs (high, low) of `pair_ticks` each.
struct Item {
  int code;
  int points;
  int high_hz;
  int low_hz;  // 0: one single tone of high_hz
};
inline constexpr double single_ticks = 0.5;
inline constexpr double pair_ticks = 0.2;
inline constexpr int pair_repeats = 5;
inline constexpr std::array<Item, 5> items{{
    {dollar, 1, 2000, 0},
    {club, 50, 4000, 2000},
    {spade, 30, 3000, 1500},
    {heart, 10, 2000, 1000},
    {diamond, 5, 1000, 500},
}};

// The item a character stands for, or nullptr for blanks, blocks, the exit and others.
const Item* item_for(int code);
int item_points(int code);

// The ten bonus items in the order they are placed.
inline constexpr std::array<int, 10> bonus_items{club,  spade,   spade,   heart,   heart,
                                                 heart, diamond, diamond, diamond, diamond};
inline constexpr int random_cells = 100;
inline constexpr int random_blocks = 79;  // the first 79 random cells; the rest are dollars

// A 1-based screen position.
struct Cell {
  int row;
  int column;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr Cell player_start{20, 78};
inline constexpr Cell exit_cell{1, 2};

// Whether a drawn random cell must be drawn again: blocks and dollars never lie on the
// cell below the exit, on the player's start, in the border rows 1 and 21 or the border
// columns 1 and 79.
bool field_cell_redrawn(Cell cell);
// The same for the bonus items, which also keep out of row 20.
bool bonus_cell_redrawn(Cell cell);

// The player's edge zone, where it shows as the inverse face.
bool in_edge_zone(Cell cell);

// The direction the polled key sets ("8" up, "4" left, "2" down, "6" right), or the one
// kept when the key is none of the cursor keys (or their letters H, K, P, M).
std::string next_move_key(std::string_view polled, std::string_view move_key);
// The neighbouring cell in the direction of `move_key`.
Cell neighbour(Cell cell, std::string_view move_key);

// What running into `neighbour_code` does.
enum class MoveOutcome {
  moved,    // blank, eaten item or any other character
  refused,  // a block, or the up move from row 2
  exit,     // the stage ends at once
};
MoveOutcome move_outcome(int neighbour_code, std::string_view move_key, int player_row);

// Seconds left in the stage from the time of day "HH:MM:SS" (the hours are ignored);
// 60 while the time is frozen.
int time_left(std::string_view time_of_day, int time_frozen);

inline constexpr int stage_seconds = 60;
inline constexpr int points_per_level = 150;

// A stage ended at the exit is won with at least 150 points per level reached.
bool stage_won(bool exit_reached, int points, int level);

}  // namespace happs
