// The worm game. The playfield is text screen memory itself: rooms, doors, worm and
// mushrooms are written there by offset, and each worm step reads the character byte at the
// head's new cell to learn what it ran into.

#include "krixi/krixi.h"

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

namespace {

// One pass of the empty delay loop, and what a worm step's own work took on the PC the game
// was written for. Together they make speed 1 (350 passes) about 2.7 steps a second, speed 6
// (100) eight, and the shortest delays of a long game (10-30 passes) 18 to 28.
constexpr pc::Ticks busy_wait_pass = pc::ticks_from_ms(1);
constexpr pc::Ticks step_work = pc::ticks_from_ms(25);

constexpr long first_title_delay = 100;
constexpr long later_title_delay = 50;
constexpr long title_step_wait = 100;
constexpr long extra_life_wait = 1000;
constexpr long victory_wait = 250;
constexpr long record_wait = 1000;
constexpr long lost_life_wait = 200;
constexpr int delay_step = 5;
constexpr int start_mushrooms = 5;
constexpr int last_room = 11;
constexpr int key_escape = 27;
constexpr int polls_discarded = 10;

std::string chr(int code) {
  return std::string(1, static_cast<char>(code));
}
std::string chars(std::size_t count, int code) {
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
  long titleDelay_ = first_title_delay;
  int bestScore_ = 0;
  int soundOn_ = 0;

  // The game.
  Difficulty difficulty_ = difficulties[0];
  int extraLifeRoom_ = 0;
  int lives_ = 0;
  int stepDelay_ = speed_delays[0];
  int score_ = 0;
  int room_ = 1;
  int mushroomsLeft_ = start_mushrooms;
  int maxLength_ = start_max_length;
  int bodyColour_ = first_body_colour;
  Worm worm_;
};

void Krixi::put(int row, int column, std::string_view text) {
  rt_.locate(row, column);
  rt_.print_(text);
}

void Krixi::tones(int from_hz, int to_hz, int step_hz, double ticks) {
  if (step_hz > 0) {
    for (int hz = from_hz; hz <= to_hz; hz += step_hz) rt_.sound(hz, ticks);
  } else {
    for (int hz = from_hz; hz >= to_hz; hz += step_hz) rt_.sound(hz, ticks);
  }
}

void Krixi::run() {
  program_start();
  for (;;) {
    game_start();
    play_game();
    if (!final_screen()) break;
  }
  rt_.cls();
  rt_.width(80);
  rt_.run("SPIELE");
}

void Krixi::program_start() {
  const int equipment = rt_.peek(equipment_segment, equipment_offset);
  rt_.screen_text(true);
  rt_.key_line(false);
  layout_ = layout_for(equipment);
  rt_.width(layout_.width);
  screen_.emplace(rt_, layout_.segment);
  rt_.cursor(false);
  titleDelay_ = first_title_delay;
}

void Krixi::game_start() {
  intro();
  score_ = 0;
  room_ = 1;
  rt_.cls();
  rt_.cursor(false);
  rt_.color(7);
  put(12, 12, "GLEICH GEHT'S LOS !");
  tones(440, 880, 10, 1.0);
  mushroomsLeft_ = start_mushrooms;
  maxLength_ = start_max_length;
  bodyColour_ = first_body_colour;
  rt_.cls();
  rt_.cursor(false);
  status_line();
}

void Krixi::intro() {
  rt_.cls();
  rt_.locate(8, 13);
  rt_.cursor(false);
  rt_.color(14);
  rt_.print_("Willkommen zum");
  rt_.color(12);
  put(12, 11, "KRIXI AUS ZARORUDUR");
  title_animation();
  rt_.color(9);
  put(17, 4, "Verwende die Cursortasten zum Spielen.");
  ask_difficulty();
  ask_speed();
  ask_sound();
}

// A worm of seven body cells crawls along row 18: each pass blanks the cell four behind
// the new body, so three old cells stay standing behind the four new ones.
void Krixi::title_animation() {
  constexpr int row = 18;
  rt_.color(4);
  put(row, 1, chars(4, body_char));
  rt_.color(12);
  rt_.print_(chr(head_char));
  for (int n = 5; n <= 35; ++n) {
    rt_.color(14);
    put(row, n - 4, " ");
    put(row, n, chars(4, body_char));
    rt_.busy_wait(title_step_wait, busy_wait_pass);
    rt_.sound(500, 0.5);
    rt_.color(12);
    put(row, n + 4, chr(head_char));
    rt_.busy_wait(titleDelay_, busy_wait_pass);
  }
  put(row, 32, std::string(8, ' '));
  if (titleDelay_ > later_title_delay) titleDelay_ -= 50;
}

// Every poll without the right key draws a random number: the time taken to answer is
// what makes one game differ from the next.
void Krixi::ask_difficulty() {
  rt_.color(4);
  put(20, 8, "Wähle Schwierigkeitsgrad:");
  put(22, 8, "Leicht(1)   Schwierig (2)");
  for (;;) {
    const std::string key = rt_.inkey();
    if (key == "1" || key == "2") {
      difficulty_ = difficulties[static_cast<std::size_t>(key_value(key) - 1)];
      break;
    }
    rt_.rnd();
  }
  extraLifeRoom_ = difficulty_.extraLifeRoom;
  lives_ = difficulty_.lives;
}

void Krixi::ask_speed() {
  for (;;) {
    rt_.color(15);
    put(20, 8, "Wähle Geschwindigkeit 1-6");
    put(22, 7, "(1) Langsam     (6) Schnell");
    const int value = key_value(rt_.wait_key());
    if (value >= 1 && value <= static_cast<int>(speed_delays.size())) {
      stepDelay_ = speed_delays[static_cast<std::size_t>(value - 1)];
      return;
    }
    rt_.beep();
  }
}

void Krixi::ask_sound() {
  rt_.color(14);
  put(20, 7, "Mit nervender Tonbegleitung?");
  put(22, 7, "(0) ohne Ton    (1) mit Ton");
  for (;;) {
    const int value = key_value(rt_.wait_key());
    if (value == 0 || value == 1) {
      soundOn_ = value;
      return;
    }
    rt_.beep();
  }
}

void Krixi::status_line() {
  rt_.color(15);
  rt_.locate(1, 1);
  rt_.print("PUNKTE", score_, " RAUM", room_, " PILZE", mushroomsLeft_, " LEBEN", lives_);
  rt_.color(7);
}

void Krixi::border() {
  put(2, 1, chars(field_columns, wall_char));
  put(24, 1, chars(field_columns - 1, wall_char));
  rt_.color(wall_colour);
  write_cell(*screen_, border_corner_offset(layout_.rowStride), wall_char, wall_colour);
}

void Krixi::side_walls() {
  rt_.color(wall_colour);
  for (int row = 2; row <= 23; ++row) {
    put(row, 1, chr(wall_char));
    put(row, field_columns, chr(wall_char));
  }
}

void Krixi::extra_life_screen() {
  rt_.cls();
  rt_.locate(12, 15);
  rt_.cursor(false);
  rt_.color(12);
  rt_.print_("EXTRA LEBEN !");
  tones(1500, 3000, 50, 1.0);
  rt_.busy_wait(extra_life_wait, busy_wait_pass);
}

void Krixi::victory() {
  for (int i = 0; i < 3; ++i) {
    rt_.cls();
    rt_.cursor(false);
    rt_.color(3);
    put(10, 14, "KRIXIS HAUS !");
    rt_.color(15);
    put(15, 14, "DANKE SCHÖN !");
    tones(220, 660, 20, 0.5);
    rt_.busy_wait(victory_wait, busy_wait_pass);
  }
}

bool Krixi::final_screen() {
  rt_.cls();
  rt_.cursor(false);
  if (score_ > bestScore_) {
    bestScore_ = score_;
    rt_.cls();
    rt_.cursor(false);
    rt_.color(12);
    put(9, 16, "NEUE HÖCHST");
    put(13, 17, "PUNKTZAHL!");
    rt_.sound(261, 5);
    rt_.sound(440, 5);
    rt_.sound(392, 15);
    rt_.busy_wait(record_wait, busy_wait_pass);
    rt_.cls();
    rt_.cursor(false);
  }
  put(6, 18, "KRIXI");
  rt_.color(14);
  rt_.locate(10, 15);
  rt_.print_("IHRE PUNKTE ", score_);
  rt_.locate(14, 12);
  rt_.print_("HÖCHSTE PUNKTZAHL ", bestScore_);

  rt_.color(3);
  const std::string_view title = player_titles[static_cast<std::size_t>(room_ - 1)];
  rt_.locate(18, title_column(title));
  rt_.print_("IHR NEUER RANG IST ", title, ".");

  rt_.color(7);
  put(22, 1, "Drücke die Leertaste zum Spielen,E=ENDE");
  tones(220, 820, 100, 1.0);
  tones(880, 280, -100, 0.5);
  for (;;) {
    const std::string key = rt_.wait_key();
    if (key == "E" || key == "e") return false;
    if (key == " ") return true;
  }
}

void Krixi::play_game() {
  build_room(*screen_, room_, layout_.rowStride);
  for (;;) {
    room_start();
    switch (play_room()) {
      case RoomEnd::life_lost:
        status_line();
        build_room(*screen_, room_, layout_.rowStride);
        break;
      case RoomEnd::door:
        if (!leave_room()) return;
        break;
      case RoomEnd::game_over:
        return;
    }
  }
}

void Krixi::room_start() {
  worm_.start(room_);
  if (mushroomsLeft_ < 0) mushroomsLeft_ = 0;
  if (mushroomsLeft_ > start_mushrooms) mushroomsLeft_ = start_mushrooms;
  side_walls();
  border();
  if (mushroomsLeft_ == 0) {
    open_doors(*screen_, layout_.rowStride);
  } else {
    place_first_mushroom();
  }
}

void Krixi::place_first_mushroom() {
  int offset = 0;
  do {
    const float rx = rt_.rnd();
    const float ry = rt_.rnd();
    offset = first_mushroom_offset(rx, ry, layout_.rowStride);
  } while (!first_mushroom_fits(*screen_, offset, layout_.rowStride));
  write_cell(*screen_, offset, mushroom_char, mushroom_attr);
}

// The first step is made at once, before any key is read.
RoomEnd Krixi::play_room() {
  std::optional<RoomEnd> end = move_step();
  while (!end) end = loop_step();
  return *end;
}

std::optional<RoomEnd> Krixi::loop_step() {
  const std::string key = rt_.inkey();
  const int code = key.empty() ? -1 : static_cast<unsigned char>(key.back());
  rt_.busy_wait(1, step_work);
  rt_.busy_wait(stepDelay_, busy_wait_pass);
  if (code == key_escape) rt_.run("SPIELE");
  worm_.steer(code);
  if (!worm_.leave_head(*screen_, layout_.rowStride, bodyColour_)) return collision();
  return move_step();
}

std::optional<RoomEnd> Krixi::move_step() {
  const int found = worm_.advance(*screen_, layout_.rowStride);
  if (found == empty_char) {
    if (soundOn_ == 1) rt_.sound(500, 0.5);
    worm_.draw_head(*screen_, layout_.rowStride);
    worm_.drop_tail(*screen_, layout_.rowStride, maxLength_);
    return std::nullopt;
  }
  worm_.draw_head(*screen_, layout_.rowStride);
  status_line();
  if (found == mushroom_char) {
    eat_mushroom();
    return std::nullopt;
  }
  if (found == door_char) return RoomEnd::door;
  return collision();
}

RoomEnd Krixi::collision() {
  return lose_life() ? RoomEnd::life_lost : RoomEnd::game_over;
}

void Krixi::eat_mushroom() {
  maxLength_ = grown_max_length(maxLength_, difficulty_.growPerRoom, room_, difficulty_.growBase);
  Cell next{};
  do {
    const float rx = rt_.rnd();
    const float ry = rt_.rnd();
    next = next_mushroom_cell(rx, ry);
  } while (screen_->peek(cell_offset(next.column, next.row, layout_.rowStride)) != empty_char);
  score_ += mushroom_score({lives_, extraLifeRoom_, room_, difficulty_.growBase,
                            difficulty_.growPerRoom, maxLength_, difficulty_.minDelay});
  tones(1900, 1950, 10, 0.5);
  mushroomsLeft_ -= 1;
  status_line();
  if (mushroomsLeft_ <= 0) {
    open_doors(*screen_, layout_.rowStride);
    tones(900, 990, 10, 0.5);
  } else {
    write_cell(*screen_, cell_offset(next.column, next.row, layout_.rowStride), mushroom_char,
               mushroom_attr);
  }
}

void Krixi::speed_up() {
  if (stepDelay_ > difficulty_.minDelay) stepDelay_ -= delay_step;
}

bool Krixi::lose_life() {
  rt_.cursor(false);
  rt_.color(12);
  speed_up();
  put(12, 13, "WUERG !!!");
  lives_ -= 1;
  tones(250, 50, -5, 1.0);
  rt_.busy_wait(lost_life_wait, busy_wait_pass);
  for (int i = 0; i < polls_discarded; ++i) rt_.inkey();
  if (lives_ < 1) return false;
  rt_.cls();
  rt_.cursor(false);
  return true;
}

// The worm vanishes into the door tail first, the door cell last.
bool Krixi::leave_room() {
  speed_up();
  status_line();
  mushroomsLeft_ = start_mushrooms;
  const Cell head = worm_.head();
  write_cell_attr_first(*screen_, cell_offset(head.column, head.row, layout_.rowStride), body_char,
                        lives_);
  const auto n = static_cast<int>(worm_.length());
  for (int j = 1; j <= n; ++j) {
    rt_.sound(3 * j + 220, 1.0);
    if (const auto tail = worm_.take_tail())
      write_cell(*screen_, cell_offset(tail->column, tail->row, layout_.rowStride), empty_char,
                 vanished_attr);
  }
  tones(100, 123, 1, 0.5);
  room_ += 1;
  maxLength_ = start_max_length;
  if (room_ > last_room) {
    victory();
    return false;
  }
  bodyColour_ = bodyColour_ >= last_body_colour ? first_body_colour : bodyColour_ + 1;
  if (room_ > extraLifeRoom_) {
    extra_life_screen();
    extraLifeRoom_ += 3;
    lives_ += 1;
  }
  rt_.cls();
  rt_.cursor(false);
  border();
  status_line();
  build_room(*screen_, room_, layout_.rowStride);
  return true;
}

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Krixi game(rt);
  game.run();
}

}  // namespace krixi
