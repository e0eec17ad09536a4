#pragma once
// The play of knusp: the frame loop, Mumpel's step, eating and scoring, the ghosts and the
// collisions. All state of the world is in the cells of the page in use; this object keeps
// only what the cells cannot: positions, directions, remembered contents and counters.
// Everything that touches the PC (cells, panels, sound, delays, the course of the game)
// goes through a Stage, so the rules run the same on the screen and in tests.

#include <array>
#include <string_view>

#include "knusp/maze.h"

namespace knusp {

// One player's part of the game: what a change of turns exchanges.
struct PlayerSet {
  int score = 0;
  int dots = 0;  // items eaten on the current level, 0 to 280
  int level = 1;
  int lives = 3;
};

class Stage {
 public:
  virtual ~Stage() = default;
  // The cells of the page in use, by cell index.
  virtual int code(int k) = 0;
  virtual int attr(int k) = 0;
  virtual void put(int k, int code, int attr) = 0;
  // A random number in [0, 1) for the ghosts' coin.
  virtual float coin() = 0;
  // A delay of `count` units (its whole part).
  virtual void delay(double count) = 0;
  virtual void sound(double hz, double bios_ticks) = 0;
  virtual void play(std::string_view music) = 0;
  // The current player's panel: the score at row 10, `count` lives from the panel column
  // at row 14, a blank over the life at panel column + index.
  virtual void show_score(int score) = 0;
  virtual void show_lives(int count) = 0;
  virtual void erase_life(int index) = 0;
  // The 280th item is eaten: draw the next level (which calls Play::place_pieces).
  virtual void next_level() = 0;
  // After a lost life: whether the turn passes to the other player (then the current
  // panel's life is not erased here), and the course of the game (game over, turns),
  // true when the turn has passed: the frame loop then begins afresh on the other
  // player's page.
  virtual bool turn_passes() = 0;
  virtual bool after_lost_life() = 0;
};

struct Ghost {
  int cell = 0;
  int direction = dir_up;
  int remembered_code = code_free;
  int remembered_attr = attr_plain;
};

// Ghost colours while the energy time is off.
inline constexpr std::array<int, 4> ghost_colours = {13, 12, 11, 10};
inline constexpr int ghost_energy_attr = 120;         // dark grey on grey
inline constexpr int ghost_energy_ending_attr = 248;  // the same, blinking
inline constexpr int ghost_energy_ending = 10;        // timer values that blink
inline constexpr int ghost_value_at_rest = 200;
inline constexpr int ghost_value_last = 1600;

// Delay counts of the fast game, levels 1 to 6 and higher.
inline constexpr std::array<double, 6> delay_counts = {50, 50, 45, 45, 40, 40};
inline constexpr double slow_factor = 1.7;
// Energy time by level modulo 4 (0, 1, 2, 3).
inline constexpr std::array<int, 4> energy_times = {60, 50, 40, 30};

inline constexpr int points_dot = 10;
inline constexpr int points_pill_first = 40;  // the pill's other 10 come as an item
inline constexpr int extra_life_score = 10000;
inline constexpr std::string_view tick_music = "n9n1n0";
inline constexpr std::string_view extra_life_music = "n84n0n84n0n84n0n84n0";

int bonus_points(int level);
int energy_time(int level);

class Play {
 public:
  Play(Stage& stage, Geometry geometry) : stage_(stage), geo_(geometry) {}

  // The end of a level drawing: the ghosts and Mumpel on their starts, the decision cells
  // and pills marked.
  void place_pieces();

  // One pass of the frame loop.
  void frame();
  void ghost_phase();
  void step_delay();
  void mumpel_step();

  // The ghost's direction choice from cell g; returns the direction taken.
  int choose_direction(int g);

  double delay_count() const;

  const Geometry& geometry() const { return geo_; }
  void set_geometry(Geometry geometry) { geo_ = geometry; }

  // State, open to the game flow (turns) and to tests.
  PlayerSet player;
  bool slow = false;
  int mumpel_cell = 0;
  int old_cell = 0;
  int direction = dir_none;
  int previous_direction = dir_none;
  int requested_direction = dir_none;
  int remembered_attr = attr_plain;
  int energy_timer = 0;
  int ghost_value = ghost_value_at_rest;
  int score_before_award = 0;
  std::array<Ghost, 4> ghosts{};

 private:
  enum class Bump { ghost_into_mumpel, mumpel_into_ghost };

  // Mumpel's step onto the new cell, by what the cell holds (read there).
  void act_on(int code, int attr);
  void move_mumpel(int attr);
  // Eats a dot or the second half of a pill; true when the level is complete.
  bool eat_item(bool dot, int attr);
  void put_bonus();
  void remove_bonus();
  void extra_life_test();
  int tunnel_mumpel(int k) const;
  int tunnel_ghost(int k) const;

  void draw_ghost(int index, int from, int to);
  int ghost_attr(int index) const;
  void ghost_eaten(int index);
  void lose_life(Bump bump, int ghost_index, int ghost_old_cell);
  void send_all_home();
  void put_mumpel_on_start();

  Stage& stage_;
  Geometry geo_;
  // Set when a lost life passed the turn: the rest of the frame belongs to the old page.
  bool turn_changed_ = false;
};

}  // namespace knusp
