#pragma once
// The program object of knusp: the display set-up, the screens, the two questions, the
// level drawing with its tunes, the turns of two players, game over and the high scores.
// It is the Stage the play runs on: the play's cells are the cells of the page in use.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "knusp/highscores.h"
#include "knusp/maze.h"
#include "knusp/play.h"
#include "runtime/runtime.h"

namespace knusp {

// One delay unit: a pass of the counted busy-wait loop. Level 1 waits 50 units a frame,
// about ten steps a second; the slow game's 85 units make about six.
inline constexpr pc::Ticks busy_wait_pass = pc::ticks_from_ms(2);

class Game : public Stage {
 public:
  explicit Game(runtime::Runtime& rt);

  // The program from its first step; ends by a restart or by starting the menu.
  [[noreturn]] void run();

  // Parts of the program start, open for benchmarks and tests.
  void display_setup();
  void new_game(int players, bool slow);
  void draw_level();
  [[noreturn]] void play_loop();
  Play& play_state() { return play_; }

  // Stage.
  int code(int k) override;
  int attr(int k) override;
  void put(int k, int code, int attr) override;
  float coin() override;
  void delay(double count) override;
  void sound(double hz, double bios_ticks) override;
  void play(std::string_view music) override;
  void show_score(int score) override;
  void show_lives(int count) override;
  void erase_life(int index) override;
  void next_level() override;
  bool turn_passes() override;
  bool after_lost_life() override;

 private:
  // Screens.
  void set_traps();
  void title_screen();
  void table_screen();
  void read_scores();
  void save_entry(const Entry& entry);
  bool drive_not_ready();
  int players_question();
  bool speed_question();
  void level_tune_part(int part);
  void show_panels();
  void put_char(int row, int screen_column, int code, int attr);
  void put_lives(int panel, int count);
  void blank_life(int panel, int index);
  void print_at(int row, int screen_column, int value);
  void print_level_at(int row, int screen_column, int level);

  // Turns and the end of a game.
  void change_turns();
  void use_page(int player);
  [[noreturn]] void game_over();
  void high_score_test(const PlayerSet& set, int number);
  PlayerSet& set_of(int player) { return player == current_ ? play_.player : waiting_; }

  runtime::Runtime& rt_;
  Geometry geo_ = colour_geometry;
  bool mono_ = false;
  std::uint16_t segment_ = 0xB800;
  std::uint16_t page_start_ = 0;
  Play play_;
  PlayerSet waiting_;
  int players_ = 1;
  int current_ = 1;
  bool first_change_pending_ = true;
  int p_ = panel_columns[0];  // the current player's panel
  int q_ = panel_columns[1];  // the waiting player's
  Table table_ = nobody_table();
  bool paused_ = false;
  // The monochrome adapter has one text page: each player's maze is kept here while the
  // other plays.
  std::array<std::optional<std::vector<std::uint8_t>>, 2> kept_pages_;
};

}  // namespace knusp
