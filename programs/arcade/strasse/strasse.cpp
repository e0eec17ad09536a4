// The road game. Each step prints one road line at the bottom and lets the screen scroll;
// what lies under the car is read back from the screen at the start of the next step. The
// cursor keys work through key traps that are let through once per step.

#include "arcade/strasse/strasse.h"

#include <array>
#include <string>
#include <string_view>

#include "arcade/strasse/rules.h"
#include "runtime/runtime.h"

namespace strasse {

namespace {

// The game has no delay loop of its own: a step lasted what the PC it was written for
// needed to print a line and scroll. About eleven lines a second keep the road readable
// and the bends within reach of one move a step.
constexpr pc::Ticks step_time = pc::ticks_from_ms(90);

constexpr std::array<int, 4> cursor_traps{runtime::trap_up, runtime::trap_left, runtime::trap_right,
                                          runtime::trap_down};

std::string chr(int code) {
  return std::string(1, static_cast<char>(code));
}

// Box-drawing codes go out one at a time: a run of them could read as UTF-8 text.
constexpr std::array<int, 3> sign_top{218, 196, 191};
constexpr std::array<int, 3> sign_bottom{192, 194, 217};
constexpr std::array<int, 3> enter_arrow{17, 196, 217};
constexpr int sign_side = 179;
constexpr int down_arrow = 25;

enum class GameEnd { crash, face };

class Strasse {
 public:
  explicit Strasse(runtime::Runtime& rt) : rt_(rt) {}
  void run();

 private:
  void put(int row, int column, std::string_view text);
  void put_codes(int row, int column, const std::array<int, 3>& codes);
  void start_question();
  void instructions();
  void attach_traps();
  void apply(const Move& move);
  void game_start();
  GameEnd play();
  bool roadside_touched();
  void draw_car();
  void new_road_line();
  void maybe_place(int chance_above, int code, const RoadLine& line);
  void crash();
  void hit_face();
  void question();

  runtime::Runtime& rt_;
  int car_row_ = start_car_row;
  int car_col_ = start_car_column;
  int road_score_ = 0;
  int collisions_left_ = start_collisions;
  int next_bonus_ = bonus_step;
  int step_count_ = 1;
  float phase_ = 0.1f;
};

void Strasse::put(int row, int column, std::string_view text) {
  rt_.locate(row, column);
  rt_.print_(text);
}

void Strasse::put_codes(int row, int column, const std::array<int, 3>& codes) {
  rt_.locate(row, column);
  for (const int code : codes) rt_.print_(chr(code));
}

void Strasse::start_question() {
  rt_.width(80);
  rt_.cls();
  rt_.print("STRASSE");
  rt_.print("Möchten Sie eine Einweisung ?");
  const std::string key = rt_.wait_key();
  if (key == "J" || key == "j") instructions();
}

void Strasse::instructions() {
  rt_.print();
  rt_.print("Manöveriere das Fahrzeug ", chr(car_body), " mit den Pfeiltasten.");
  rt_.print("Alle vier Richtungen sind zulässig. Sie bekommen mehr");
  rt_.print("Punkte, wenn Sie möglichst weit unten am Bildschirmrand");
  rt_.print("gelangen.");
  rt_.print("Sie können 10 `KOLLISIONEN' verursachen, bevor das Spiel zu");
  rt_.print("Ende ist. Alle 3000 Punkte erhalten Sie einen `Bonus'");
  rt_.print("von 5 `KOLLISIONEN'.");
  rt_.print("Jeder Stern ", chr(star), " ergibt einen Bonus von 200 Punkte.");
  rt_.print("Fahren in ein Gesicht ", chr(face), " bedeutet sofortiges Ende.");
  rt_.print();
  rt_.print_("Drücke ENTER ");
  for (const int code : enter_arrow) rt_.print_(chr(code));
  rt_.print(" um zu beginnen");
  rt_.input_line();
}

// A cursor key blanks the cell where the car's old body stands and moves the car.
void Strasse::apply(const Move& move) {
  if (move.blank) put(move.blanked.row, move.blanked.column, " ");
  car_row_ = move.car.row;
  car_col_ = move.car.column;
}

void Strasse::attach_traps() {
  rt_.on_key(runtime::trap_left, [this] { apply(move_left({car_row_, car_col_})); });
  rt_.on_key(runtime::trap_right, [this] { apply(move_right({car_row_, car_col_})); });
  rt_.on_key(runtime::trap_down, [this] { apply(move_down({car_row_, car_col_})); });
  rt_.on_key(runtime::trap_up, [this] { apply(move_up({car_row_, car_col_})); });
}

void Strasse::game_start() {
  rt_.cls();
  rt_.play("MBN0");
  next_bonus_ = bonus_step;
  step_count_ = 1;
  collisions_left_ = start_collisions;
  road_score_ = 0;
  rt_.key_line(false);
  rt_.locate(25, 30);
  rt_.print_("Level", step_count_);
  rt_.locate(25, 60);
  rt_.print_("Kollisionen", collisions_left_);
  put(25, 1, "Punkte");
  car_row_ = start_car_row;
  car_col_ = start_car_column;
  phase_ = 0.1f;

  // The start sign, a box with "LOS!" in it, and an arrow pointing down.
  put_codes(17, 20, sign_top);
  constexpr std::string_view sign_text = "LOS!";
  for (int i = 0; i < 4; ++i) {
    put_codes(18 + i, 20, {sign_side, sign_text[static_cast<std::size_t>(i)], sign_side});
  }
  put_codes(22, 20, sign_bottom);
  rt_.locate(23, 21);
  rt_.print_(chr(down_arrow), runtime::spc(35), "STRASSE");
}

// Returns false when the collisions are used up.
bool Strasse::roadside_touched() {
  put(car_row_, car_col_, " ");
  if (collisions_left_ <= 0) return false;
  --collisions_left_;
  rt_.sound(60, 3);
  rt_.locate(25, 71);
  rt_.print_(collisions_left_);
  return true;
}

void Strasse::draw_car() {
  put(car_row_, car_col_, chr(car_body));
  put(car_row_ - 1, car_col_, chr(car_top));
}

// With a chance of `chance_above` out of 101, a star or face on the new line's road.
void Strasse::maybe_place(int chance_above, int code, const RoadLine& line) {
  if (static_cast<int>(rt_.rnd() * 101) + 1 <= chance_above) return;
  const int r = static_cast<int>(rt_.rnd() * static_cast<float>(line.width)) + 1;
  put(23, line.left + r, chr(code));
}

void Strasse::new_road_line() {
  const float centre = road_centre(step_count_, phase_);
  const int a = static_cast<int>(rt_.rnd() * 10 + 3);
  const int b = static_cast<int>(rt_.rnd() * 10 + 3);
  const RoadLine line = road_line(centre, a, b);
  rt_.locate(24, 1);
  rt_.print(road_text(line));
  maybe_place(90, star, line);
  maybe_place(95, face, line);
}

GameEnd Strasse::play() {
  for (;;) {
    const int under_car = rt_.screen_char(car_row_, car_col_);
    if (under_car == roadside) {
      if (!roadside_touched()) return GameEnd::crash;
    } else if (under_car == star) {
      road_score_ += star_points;
      rt_.beep();
    } else if (under_car == face) {
      return GameEnd::face;
    }
    draw_car();
    road_score_ += step_points(car_row_);
    if (road_score_ > next_bonus_) {
      collisions_left_ += bonus_collisions;
      next_bonus_ += bonus_step;
      rt_.play("T120L8CEG");
      rt_.locate(25, 71);
      rt_.print_(collisions_left_);
    }
    rt_.locate(25, 7);
    rt_.print_(road_score_);
    rt_.locate(25, 35);
    rt_.print_(step_count_);
    new_road_line();
    phase_ = next_phase(phase_, step_count_);
    ++step_count_;

    rt_.busy_wait(1, step_time);
    // A cursor key pressed during the step moves the car here, once.
    for (const int trap : cursor_traps) rt_.key_on(trap);
    for (const int trap : cursor_traps) rt_.key_stop(trap);
  }
}

void Strasse::crash() {
  rt_.play("MBT200L64N60N59N58N57N56N55N54N53N52N51N50N49N48N47N46N45");
  for (const Car& cell : burst_cells({car_row_, car_col_})) put(cell.row, cell.column, chr(burst));
}

void Strasse::hit_face() {
  put(car_row_, car_col_, chr(face));
  put(car_row_ - 1, car_col_, chr(car_top));
  rt_.play("MBT200L54N60N49N48N47N46N45N46N47N58N49N50");
}

void Strasse::question() {
  put(24, 1, "Ein neues Spiel (J/N) ?");
  const std::string key = rt_.wait_key();
  if (key == "J" || key == "j") return;
  rt_.key_line(true);
  rt_.run("SPIELE");
}

void Strasse::run() {
  start_question();
  attach_traps();
  for (;;) {
    game_start();
    if (play() == GameEnd::crash) {
      crash();
    } else {
      hit_face();
    }
    question();
  }
}

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Strasse game(rt);
  game.run();
}

}  // namespace strasse
