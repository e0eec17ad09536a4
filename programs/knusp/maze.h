#pragma once
// The maze of knusp: the screen geometry, the meaning of character codes and attributes,
// the maze text, and its named cells. The game keeps no map: the text page is its world,
// and these are the facts needed to draw and read it.

#include <array>
#include <string_view>

namespace knusp {

// Directions: 1 right, 2 up, 3 left, 4 down, 5 none.
inline constexpr int dir_right = 1;
inline constexpr int dir_up = 2;
inline constexpr int dir_left = 3;
inline constexpr int dir_down = 4;
inline constexpr int dir_none = 5;

// The reverse of a direction 1-4.
constexpr int reverse(int direction) {
  return (direction + 1) % 4 + 1;
}

// Character codes.
inline constexpr int code_free = 32;
inline constexpr int code_dot = 249;
inline constexpr int code_pill = 254;
inline constexpr int code_bonus = 14;
inline constexpr int code_mumpel = 2;
inline constexpr int code_first_ghost = 3;  // ghosts 1-4 are codes 3-6
inline constexpr int code_last_ghost = 6;
inline constexpr int code_life = 2;  // a life in the panels

constexpr bool is_wall(int code) {
  return code >= 176 && code <= 218;
}
constexpr bool is_ghost(int code) {
  return code >= code_first_ghost && code <= code_last_ghost;
}

// Attributes.
inline constexpr int attr_plain = 7;
inline constexpr int attr_decision = 15;
inline constexpr int attr_pill = 137;
inline constexpr int attr_mumpel = 14;

// Where the maze stands on the screen: 40 columns from column 1 on a colour display, 80
// columns from column 20 on a monochrome one. Cell index k = (row - 1) * W + column - 1.
struct Geometry {
  int width = 40;
  int colbase = 1;

  // The screen column of maze column c.
  constexpr int screen_column(int c) const { return colbase + c - 1; }
  // The cell index of maze row r, maze column c.
  constexpr int cell(int r, int c) const { return (r - 1) * width + screen_column(c) - 1; }
  constexpr int row_of(int k) const { return k / width + 1; }
  constexpr int screen_column_of(int k) const { return k % width + 1; }
  // One step from cell k in a direction 1-4.
  constexpr int step(int k, int direction) const {
    switch (direction) {
      case dir_right:
        return k + 1;
      case dir_up:
        return k - width;
      case dir_left:
        return k - 1;
      case dir_down:
        return k + width;
      default:
        return k;
    }
  }
  constexpr int cells() const { return 25 * width; }
};

inline constexpr Geometry colour_geometry{40, 1};
inline constexpr Geometry mono_geometry{80, 20};

// A place in maze coordinates.
struct MazeCell {
  int row;
  int column;
};

inline constexpr int maze_rows = 25;
inline constexpr int maze_columns = 39;

// The maze as drawn, row 1 to 25, in the screen's own characters (UTF-8 here; printed as
// code page 437).
inline constexpr std::array<std::string_view, maze_rows> maze_text = {
    "╔═════════════════╗ ╔═════════════════╗",  // 1
    "║∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙║ ║∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙║",  // 2
    "║■╞═════╡∙╞═════╡∙╚═╝∙╞═════╡∙╞═════╡■║",  // 3
    "║∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙║",  // 4
    "║∙╞═════╡∙╔═╗∙╞════╦════╡∙╔═╗∙╞═════╡∙║",  // 5
    "║∙∙∙∙∙∙∙∙∙║ ║∙∙∙∙∙∙║∙∙∙∙∙∙║ ║∙∙∙∙∙∙∙∙∙║",  // 6
    "╚═══════╗∙║ ╚════╗∙║∙╔════╝ ║∙╔═══════╝",  // 7
    "Spieler1║∙║ ╔════╝∙╨∙╚════╗ ║∙║Spieler2",  // 8
    "Punkte  ║∙║ ║             ║ ║∙║Punkte  ",  // 9
    "        ║∙║ ║ ╔═══╡ ╞═══╗ ║ ║∙║        ",  // 10
    "╞═══════╝∙╚═╝ ║   │ │   ║ ╚═╝∙╚═══════╡",  // 11
    "         ∙    ╟───┴─┴───╢    ∙         ",  // 12
    "╞═══════╗∙╔═╗ ║         ║ ╔═╗∙╔═══════╡",  // 13
    "        ║∙║ ║ ╚═════════╝ ║ ║∙║        ",  // 14
    "Bild    ║∙║ ║             ║ ║∙║Bild    ",  // 15
    "        ║∙║ ║ ╔═════════╗ ║ ║∙║        ",  // 16
    "╔═══════╝∙╚═╝ ╚═══╗ ╔═══╝ ╚═╝∙╚═══════╗",  // 17
    "║∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙║ ║∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙║",  // 18
    "║∙╞══╦══╗∙╞═════╡∙╚═╝∙╞═════╡∙╔══╦══╡∙║",  // 19
    "║■∙∙∙║  ║∙∙∙∙∙∙∙∙∙∙ ∙∙∙∙∙∙∙∙∙∙║  ║∙∙∙■║",  // 20
    "╠══╡∙╚══╝∙╔══╗∙╞══╦═╦══╡∙╔══╗∙╚══╝∙╞══║",  // 21
    "║∙∙∙∙∙∙∙∙∙║  ║∙∙∙∙║ ║∙∙∙∙║  ║∙∙∙∙∙∙∙∙∙║",  // 22
    "║∙╞═══════╩══╩══╡∙╚═╝∙╞══╩══╩═══════╡∙║",  // 23
    "║∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙∙║",  // 24
    "╚═════════════════════════════════════╝",  // 25
};

// Items to eat on a level: 276 dots and 4 pills.
inline constexpr int items_per_level = 280;

inline constexpr MazeCell mumpel_start{20, 20};
inline constexpr MazeCell ghost_start{11, 20};
inline constexpr MazeCell bonus_cell{15, 20};
inline constexpr MazeCell tunnel_left{12, 2};
inline constexpr MazeCell tunnel_right{12, 38};
// Where the tunnel puts Mumpel (two cells in) and a ghost (one cell in).
inline constexpr int mumpel_tunnel_left_exit = 4;    // entering the right end
inline constexpr int mumpel_tunnel_right_exit = 36;  // entering the left end
inline constexpr int ghost_tunnel_left_exit = 3;
inline constexpr int ghost_tunnel_right_exit = 37;

inline constexpr std::array<MazeCell, 4> pill_cells = {{{3, 2}, {3, 38}, {20, 2}, {20, 38}}};

// Where the ghosts choose a new way.
inline constexpr std::array<MazeCell, 34> decision_cells = {{
    {2, 10},  {2, 30},  {4, 2},   {4, 10},  {4, 14},  {4, 18},  {4, 22},  {4, 26},  {4, 30},
    {4, 38},  {6, 10},  {6, 30},  {9, 19},  {9, 21},  {12, 10}, {12, 14}, {12, 26}, {12, 30},
    {15, 14}, {15, 26}, {18, 10}, {18, 14}, {18, 26}, {18, 30}, {20, 10}, {20, 15}, {20, 18},
    {20, 22}, {20, 25}, {20, 30}, {22, 5},  {22, 35}, {24, 18}, {24, 22},
}};

// The text of "K N U S P" inside the ghosts' house and where it stands.
inline constexpr std::string_view house_title = "K N U S P";
inline constexpr MazeCell house_title_cell{13, 16};

// Player panels: maze columns where player 1's and player 2's panels begin.
inline constexpr std::array<int, 2> panel_columns = {1, 32};
inline constexpr std::array<std::string_view, 2> panel_labels = {"Spieler1", "Spieler2"};
inline constexpr int panel_label_row = 8;
inline constexpr int panel_score_row = 10;
inline constexpr int panel_lives_row = 14;
inline constexpr int panel_level_row = 16;

// The maze row as code page 437 codes, one per maze column.
std::array<int, maze_columns> maze_row_codes(int row);

}  // namespace knusp
