#pragma once
// The worm game's one class, its timings and the screen memory it plays on. Its parts are
// in krixi.cpp (the run and its helpers), screens.cpp, options.cpp and play.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "krixi/options.h"
#include "krixi/rooms.h"
#include "krixi/screen.h"
#include "krixi/worm.h"
#include "runtime/runtime.h"

namespace krixi {

// One pass of the empty delay loop, and what a worm step's own work took on the PC the game
// was written for. Together they make speed 1 (350 passes) about 2.7 steps a second, speed 6
// (100) eight, and the shortest delays of a long game (10-30 passes) 18 to 28.
inline constexpr pc::Ticks busy_wait_pass = pc::ticks_from_ms(1);
inline constexpr pc::Ticks step_work = pc::ticks_from_ms(25);

inline constexpr long first_title_delay = 100;
inline constexpr long later_title_delay = 50;
inline constexpr long title_step_wait = 100;
inline constexpr long extra_life_wait = 1000;
inline constexpr long victory_wait = 250;
inline constexpr long record_wait = 1000;
inline constexpr long lost_life_wait = 200;
inline constexpr int delay_step = 5;
inline constexpr int start_mushrooms = 5;
inline constexpr int last_room = 11;
inline constexpr int key_escape = 27;
inline constexpr int polls_discarded = 10;

inline std::string chr(int code) {
  return std::string(1, static_cast<char>(code));
}
inline std::string chars(std::size_t count, int code) {
  return std::string(count, static_cast<char>(code));
}

// Screen memory of the layout's segment, through the runtime's byte access.
class RuntimeScreen final : public ScreenMemory {
 public:
  RuntimeScreen(runtime::Runtime& rt, std::uint16_t segment) : rt_(rt), segment_(segment) {}
  int peek(int offset) override { return rt_.peek(segment_, static_cast<std::uint16_t>(offset)); }
  void poke(int offset, int value) override {
    rt_.poke(segment_, static_cast<std::uint16_t>(offset), value);
  }

 private:
  runtime::Runtime& rt_;
  std::uint16_t segment_;
};

// How a room ends.
enum class RoomEnd { life_lost, door, game_over };

class Krixi {
 public:
  explicit Krixi(runtime::Runtime& rt) : rt_(rt) {}
  void run();

 private:
  // Screens and options.
  void program_start();
  void game_start();
  void intro();
  void title_animation();
  void ask_difficulty();
  void ask_speed();
  void ask_sound();
  void status_line();
  void border();
  void side_walls();
  void extra_life_screen();
  void victory();
  bool final_screen();  // true for a new game

  // Play.
  void play_game();
  void room_start();
  RoomEnd play_room();
  std::optional<RoomEnd> loop_step();
  std::optional<RoomEnd> move_step();
  RoomEnd collision();
  void eat_mushroom();
  bool lose_life();   // true while lives are left
  bool leave_room();  // false after the last room
  void place_first_mushroom();
  void speed_up();

  void put(int row, int column, std::string_view text);
  void tones(int from_hz, int to_hz, int step_hz, double ticks);

  runtime::Runtime& rt_;
  Layout layout_ = colour_layout;
  std::optional<RuntimeScreen> screen_;
  long title_delay_ = first_title_delay;
  int best_score_ = 0;
  int sound_on_ = 0;

  // The game.
  Difficulty difficulty_ = difficulties[0];
  int extra_life_room_ = 0;
  int lives_ = 0;
  int step_delay_ = speed_delays[0];
  int score_ = 0;
  int room_ = 1;
  int mushrooms_left_ = start_mushrooms;
  int max_length_ = start_max_length;
  int body_colour_ = first_body_colour;
  Worm worm_;
};

}  // namespace krixi
