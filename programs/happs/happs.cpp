// The eating game. The field lives on the screen: a move looks at the character in the
// neighbouring cell to decide what the player runs into.

#include "happs/happs.h"

#include <string>
#include <string_view>

#include "happs/rules.h"
#include "runtime/runtime.h"

namespace happs {

namespace {

// One pass of the empty loop before every move; 200 of them make a move last about 80 ms,
// so the face crosses the field in some six seconds.
constexpr pc::Ticks busy_wait_pass = pc::ticks_from_us(400);
constexpr long move_wait_count = 200;

constexpr double silence_hz = 32767.0;
constexpr int maker_year = 1986;

constexpr std::string_view banner[] = {
    " H     H   AAAAA   PPPPPP   PPPPPP    SSSSS  ",
    " H     H  A     A  P     P  P     P  SSS     ",
    " HHHHHHH  AAAAAAA  PPPPPP   PPPPPP       SSS ",
    " H     H  A     A  P        P         SSSSS  ",
};

std::string chr(int code) {
  return std::string(1, static_cast<char>(code));
}
std::string chars(std::size_t count, int code) {
  return std::string(count, static_cast<char>(code));
}

enum class StageEnd { exit_reached, time_out };

class Happs {
 public:
  explicit Happs(runtime::Runtime& rt) : rt_(rt) {}
  void run();

 private:
  void put(int row, int column, std::string_view text);
  void title_screen();
  void title_frame(int top, int bottom, int left, int right);
  void run_around();
  void new_game();
  void set_up_stage();
  void place_random_cells();
  void place_bonus_items();
  StageEnd game_loop();
  void draw_player();
  bool clock();
  bool try_move();
  void eat(int code);
  bool end_of_stage(StageEnd end);
  void ask_new_game();

  runtime::Runtime& rt_;
  Cell player_ = player_start;
  Cell previous_ = player_start;
  int player_char_ = smiling_face;
  std::string move_key_;  // kept across stages and games
  int time_left_ = 0;
  int points_ = 0;
  int level_ = 1;
  int time_frozen_ = 1;
};

void Happs::put(int row, int column, std::string_view text) {
  rt_.locate(row, column);
  rt_.print_(text);
}

// A double-line frame in the current colour.
void Happs::title_frame(int top, int bottom, int left, int right) {
  const auto inner = static_cast<std::size_t>(right - left - 1);
  put(top, left, chr(201));
  put(top, left + 1, chars(inner, 205));
  put(top, right, chr(187));
  for (int row = top + 1; row < bottom; ++row) {
    put(row, left, chr(186));
    put(row, right, chr(186));
  }
  put(bottom, right, chr(188));
  put(bottom, left + 1, chars(inner, 205));
  put(bottom, left, chr(200));
}

void Happs::title_screen() {
  rt_.color(11);
  put(1, 1, chars(79, full_block));
  for (int row = 1; row <= 21; ++row) {
    put(row, 1, chr(full_block));
    put(row, 79, chr(full_block));
  }
  put(21, 1, chars(79, full_block));

  rt_.color(9, 7);
  put(10, 21, "Verwende die Cursor-Tasten zum Steuern.");
  rt_.color(1, 7);
  for (int i = 0; i < 4; ++i) put(3 + i, 17, banner[i]);
  rt_.color(7, 0);
  put(7, 17, chars(45, 223));

  title_frame(2, 8, 3, 77);

  rt_.color(9, 7);
  put(5, 5, "TREVALINK");
  rt_.locate(5, 68);
  rt_.print_(std::to_string(maker_year));
  put(8, 17, "DIE ZEIT FÜR JEDES SPIEL BETRÄGT 60 SEKUNDEN!");
  put(12, 21, "ALLE 150 PUNKTE GIBT ES EIN NEUES SPIEL");

  rt_.color(7, 0);
  title_frame(13, 19, 21, 59);

  put(14, 32, "$");
  rt_.print_("      1  PUNKT");
  rt_.color(14);
  put(15, 32, chr(diamond));
  put(16, 32, chr(heart));
  put(17, 32, chr(spade));
  put(18, 32, chr(club));
  rt_.color(7);
  put(15, 39, "5 PUNKTE");
  put(16, 39, "10 PUNKTE");
  put(17, 39, "30 PUNKTE");
  put(18, 39, "50 PUNKTE");

  run_around();
  rt_.color(14, 0);
}

// The face runs down the left side, along row 20 and up the right side; the tones, each
// waiting for the one before, pace it.
void Happs::run_around() {
  rt_.color(15);
  put(2, 2, chr(smiling_face));
  for (int row = 3; row <= 20; ++row) {
    put(row, 2, chr(smiling_face));
    put(row - 1, 2, " ");
    rt_.sound(50.0 * row, 0.1);
    rt_.sound(silence_hz, 1);
  }
  for (int column = 3; column <= 78; ++column) {
    put(20, column, chr(smiling_face));
    put(20, column - 1, " ");
    rt_.sound(1000, 0.1);
    rt_.sound(silence_hz, 1);
  }
  for (int row = 19; row >= 2; --row) {
    put(row, 78, chr(smiling_face));
    put(row + 1, 78, " ");
    rt_.sound(50.0 * row, 0.1);
    rt_.sound(silence_hz, 1);
  }
}

void Happs::new_game() {
  time_left_ = 0;
  points_ = 0;
  time_frozen_ = 1;
  level_ = 1;
}

// Random cells: the first 79 become blocks, the other 21 dollars. Cells are not looked at,
// so a later item may cover an earlier one.
void Happs::place_random_cells() {
  for (int n = 1; n <= random_cells; ++n) {
    Cell cell{};
    do {
      cell.row = static_cast<int>(rt_.rnd() * 20) + 1;
      cell.column = static_cast<int>(rt_.rnd() * 77) + 2;
    } while (field_cell_redrawn(cell));
    put(cell.row, cell.column, chr(n <= random_blocks ? full_block : dollar));
  }
}

void Happs::place_bonus_items() {
  rt_.color(14);
  for (const int item : bonus_items) {
    Cell cell{};
    do {
      cell.row = static_cast<int>(rt_.rnd() * 20) + 1;
      cell.column = static_cast<int>(rt_.rnd() * 77) + 2;
    } while (bonus_cell_redrawn(cell));
    put(cell.row, cell.column, chr(item));
  }
  rt_.color(7, 0);
}

void Happs::set_up_stage() {
  rt_.color(7, 0);
  rt_.cls();
  player_char_ = smiling_face;
  for (int column = 1; column <= 79; ++column) put(1, column, chr(full_block));
  for (int row = 1; row <= 21; ++row) put(row, 79, chr(full_block));
  for (int column = 79; column >= 1; --column) put(21, column, chr(full_block));
  for (int row = 21; row >= 1; --row) put(row, 1, chr(full_block));

  rt_.color(0, 7);
  put(1, 32, "Zeit:");
  put(1, 54, "Punkte:");
  rt_.color(27, 0);
  put(exit_cell.row, exit_cell.column, chr(exit_mark));
  rt_.color(7, 0);

  place_random_cells();
  place_bonus_items();

  player_ = player_start;
  previous_ = player_start;
  rt_.set_time("00:00:00");
  rt_.sound(2000, 0.2);
}

// The face at its cell, in the colour left by the set-up in the very first pass (7) and
// in colour 15 afterwards; then the cell it came from is blanked. Before the first move
// both cells are the same, and the face must stay visible.
void Happs::draw_player() {
  put(player_.row, player_.column, chr(player_char_));
  if (!(previous_ == player_)) put(previous_.row, previous_.column, " ");
  rt_.color(15, 0);
}

// Returns true when the time has run out.
bool Happs::clock() {
  time_left_ = time_left(rt_.time_string(), time_frozen_);
  rt_.color(0, 7);
  rt_.locate(1, 36);
  rt_.print_(time_left_);
  rt_.locate(1, 60);
  rt_.print_(points_);
  rt_.color(15, 0);
  return time_left_ == 0;
}

void Happs::eat(int code) {
  const Item* item = item_for(code);
  if (item == nullptr) return;
  points_ += item->points;
  if (item->low_hz == 0) {
    rt_.sound(item->high_hz, single_ticks);
    return;
  }
  for (int i = 0; i < pair_repeats; ++i) {
    rt_.sound(item->high_hz, pair_ticks);
    rt_.sound(item->low_hz, pair_ticks);
  }
}

// Returns true when the player has reached the exit.
bool Happs::try_move() {
  rt_.busy_wait(move_wait_count, busy_wait_pass);
  const Cell next = neighbour(player_, move_key_);
  const int code = rt_.screen_char(next.row, next.column);
  if (code != blank) time_frozen_ = 0;
  switch (move_outcome(code, move_key_, player_.row)) {
    case MoveOutcome::exit:
      put(player_.row, player_.column, " ");
      return true;
    case MoveOutcome::refused:
      return false;
    case MoveOutcome::moved:
      break;
  }
  eat(code);
  previous_ = player_;
  player_ = next;
  return false;
}

StageEnd Happs::game_loop() {
  for (;;) {
    if (in_edge_zone(player_)) player_char_ = inverse_smiling_face;
    draw_player();
    move_key_ = next_move_key(rt_.inkey(), move_key_);
    if (clock()) return StageEnd::time_out;
    if (!move_key_.empty() && try_move()) return StageEnd::exit_reached;
    player_char_ = smiling_face;
  }
}

// Returns true when the stage is won and the next one follows.
bool Happs::end_of_stage(StageEnd end) {
  for (int sweep = 0; sweep < 3; ++sweep)
    for (int hz = 3000; hz >= 600; hz -= 200) rt_.sound(hz, 0.5);

  const bool exit_reached = end == StageEnd::exit_reached;
  if (stage_won(exit_reached, points_, level_)) {
    ++level_;
    for (const int hz : {1000, 2500, 4000}) {
      for (int i = 0; i < 3; ++i) {
        rt_.sound(hz, 1);
        rt_.sound(silence_hz, 0.5);
      }
    }
    return true;
  }

  rt_.color(12, 0);
  put(10, 31, "DAS SPIEL IST AUS!");
  if (exit_reached) {
    rt_.color(0, 7);
    rt_.locate(12, 30);
    rt_.print_(points_, " Punkte erreicht");
  } else {
    rt_.color(1, 7);
    put(12, 31, "Alles ist verloren!");
  }
  return false;
}

void Happs::ask_new_game() {
  rt_.color(7, 0);
  rt_.color(15);
  put(21, 30, "EIN NEUES SPIEL? (J/N)");
  for (;;) {
    const std::string key = rt_.wait_key();
    if (key == "J" || key == "j") return;
    if (key == "N" || key == "n") {
      rt_.cls();
      rt_.run("spiele");
    }
  }
}

void Happs::run() {
  rt_.key_line(false);
  rt_.color(7, 0);
  rt_.border(0);
  rt_.cls();
  title_screen();
  for (;;) {
    new_game();
    do {
      set_up_stage();
    } while (end_of_stage(game_loop()));
    ask_new_game();
  }
}

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Happs game(rt);
  game.run();
}

}  // namespace happs
