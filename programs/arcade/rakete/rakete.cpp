// The rocket game. The asteroids are printed line by line, so the screen's own scrolling
// carries them up; the rocket is written straight into screen memory in row 1, and a
// collision is found by reading those cells back.

#include "arcade/rakete/rakete.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arcade/rakete/rules.h"
#include "runtime/runtime.h"

namespace rakete {

namespace {

// One pass of the delay loop: speed 1 (800 passes) waits 240 ms a step, speed 5 60 ms.
constexpr pc::Ticks busy_wait_pass = pc::ticks_from_us(300);
// What a step's own work took on the PC the game was written for, delay loop aside; it
// keeps speed 6, which has no delay, at some 30 steps a second.
constexpr pc::Ticks step_work = pc::ticks_from_ms(30);
constexpr long start_wait_count = 5000;

constexpr double silence_hz = 32767.0;
constexpr int maker_year = 1984;

constexpr std::uint16_t colour_segment = 0xB800;
constexpr std::uint16_t mono_segment = 0xB000;

constexpr std::string_view title_lines[] = {
    " RRRRRR    AAAAA   K   K   EEEEEEE  TTTTTTT  EEEEEEE ",
    " R     R  A     A  K K     E           T     E       ",
    " RRRRRR   AAAAAAA  KK      EEEEE       T     EEEEE   ",
    " R    R   A     A  K  K    E           T     E       ",
    " R     R  A     A  K    K  EEEEEEE     T     EEEEEEE ",
};

std::string chr(int code) {
  return std::string(1, static_cast<char>(code));
}
std::string chars(std::size_t count, int code) {
  return std::string(count, static_cast<char>(code));
}

class Rakete {
 public:
  explicit Rakete(runtime::Runtime& rt) : rt_(rt) {}
  void run();

 private:
  void put(int row, int column, std::string_view text);
  void title_screen();
  void speed_prompt();
  void introductory_sound();
  void fly();
  void print_asteroid();
  bool collision();
  void draw_rocket(int draw_facing);
  void end_of_game();

  runtime::Runtime& rt_;
  std::uint16_t screen_segment_ = colour_segment;
  int first_game_ = 1;
  int accidents_ = 0;
  int facing_ = 0;
  int rocket_pos_ = rocket_start;
  long flight_delay_ = flight_delays[0];
};

void Rakete::put(int row, int column, std::string_view text) {
  rt_.locate(row, column);
  rt_.print_(text);
}

void Rakete::title_screen() {
  accidents_ = 0;
  facing_ = 0;

  rt_.color(11);
  rt_.cls();
  put(1, 1, chars(79, 219));
  put(21, 1, chars(79, 219));
  for (int row = 1; row <= 21; ++row) {
    put(row, 79, chr(219));
    put(row, 1, chr(219));
  }

  rt_.color(9, 7);
  rt_.border(0);
  put(10, 21, "Verwende die Cursor-Tasten zum Steuern.");
  for (int i = 0; i < 5; ++i) put(3 + i, 14, title_lines[i]);
  put(5, 3, "TREVALINK");
  put(5, 69, std::to_string(maker_year));

  rt_.color(7, 0);
  put(13, 21, chr(201));
  put(13, 22, chars(37, 205));
  put(13, 59, chr(187));
  for (int row = 14; row <= 18; ++row) {
    put(row, 59, chr(186));
    put(row, 21, chr(186));
  }
  put(19, 59, chr(188));
  put(19, 22, chars(37, 205));
  put(19, 21, chr(200));

  rt_.color(3);
  put(14, 23, "Ziel ist es, die Rakete mit den");
  rt_.locate(15, 23);
  rt_.print_("Cursor-Tasten ", chr(nose_left), " u. ", chr(nose_right), " an den rechten");
  put(16, 23, "Bildschirmrand zu steuern, ohne");
  rt_.locate(17, 23);
  rt_.print_("einen Asteroiden ", chr(asteroid), " zu treffen.");

  speed_prompt();

  rt_.color(7);
  rt_.randomize(runtime::val(rt_.time_string().substr(6, 2)));
  rocket_pos_ = rocket_start;
  rt_.busy_wait(start_wait_count, busy_wait_pass);
  rt_.cls();
}

// The speed prompt shows the default speed 1; a speed out of range asks again.
void Rakete::speed_prompt() {
  for (;;) {
    rt_.color(15);
    put(18, 23, "GESCHWINDIGKEIT 1-6 EINGEBEN:1");
    if (first_game_ == 1) introductory_sound();
    const std::string key = rt_.wait_key();
    const std::optional<int> speed = speed_for_key(key);
    if (!speed) continue;
    put(18, 52, runtime::val(key) == 0 ? std::string("1") : key);
    flight_delay_ = flight_delay(*speed);
    return;
  }
}

void Rakete::introductory_sound() {
  for (int hz = 100; hz <= 3000; hz += 5) rt_.sound(hz, 0.1);
  rt_.sound(silence_hz, 9);
  for (int hz = 100; hz >= 37; --hz) rt_.sound(hz, 0.5);
  rt_.sound(silence_hz, 5);
  for (int i = 0; i < 10; ++i) {
    rt_.sound(37, 1);
    rt_.sound(45, 1);
  }
  rt_.sound(silence_hz, 1);
}

// Below row 24 the asteroid's line end scrolls the screen; before that the first 23 fill
// the rows downwards.
void Rakete::print_asteroid() {
  int a = 0;
  do {
    a = static_cast<int>(std::nearbyint(rt_.rnd() * 100));
  } while (!asteroid_offset_taken(a));
  const int row = rt_.csrlin() >= 24 ? 24 : rt_.csrlin();
  rt_.locate(row, a + 1);
  rt_.print(chr(asteroid));
}

bool Rakete::collision() {
  return rocket_hit(rocket_pos_, [this](int column) {
    return rt_.peek(screen_segment_, static_cast<std::uint16_t>(2 * (column - 1)));
  });
}

// Row 1 of screen memory, columns rocket_pos + 1 to + 4; only the flame gets its own
// attribute, the other cells keep theirs.
void Rakete::draw_rocket(int draw_facing) {
  const auto picture = rocket_picture(draw_facing);
  for (int i = 0; i < rocket_cells; ++i) {
    const auto offset = static_cast<std::uint16_t>(2 * (rocket_pos_ + i));
    rt_.poke(screen_segment_, offset, picture[static_cast<std::size_t>(i)]);
    if (picture[static_cast<std::size_t>(i)] == flame) {
      rt_.poke(screen_segment_, static_cast<std::uint16_t>(offset + 1), flame_attribute);
    }
  }
}

void Rakete::fly() {
  for (;;) {
    rt_.busy_wait(1, step_work);
    print_asteroid();
    if (collision()) {
      draw_rocket(facing_);
      for (int hz = 50; hz <= 1000; hz += 10) rt_.sound(hz, 0.1);
      ++accidents_;
      continue;
    }
    const std::string key = rt_.inkey();
    if (key == "\x1b") rt_.run("spiele");
    const Steering s = steer(key, rocket_pos_, facing_);
    draw_rocket(s.draw_facing);
    rocket_pos_ = s.rocket_pos;
    facing_ = s.facing;
    if (flight_over(rocket_pos_)) return;
    rt_.busy_wait(flight_delay_, busy_wait_pass);
  }
}

void Rakete::end_of_game() {
  rt_.locate(24, 10);
  rt_.print("Sie haben", accidents_, " Unfälle verursacht !     Ein neues Spiel ? (J/N)");
  const int sweeps = accidents_ == 0 ? 5 : 9;
  const double ticks = accidents_ == 0 ? 0.5 : 0.1;
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    for (int hz = 100; hz <= 1500; hz += 50) rt_.sound(hz, ticks);
    for (int hz = 1500; hz >= 100; hz -= 50) rt_.sound(hz, ticks);
  }
  rt_.sound(silence_hz, 0.1);
  for (;;) {
    const std::string key = rt_.wait_key();
    if (key == "J" || key == "j") {
      first_game_ = 0;
      return;
    }
    if (key == "N" || key == "n") rt_.run("spiele");
  }
}

void Rakete::run() {
  const bool mono = rt_.monochrome_display();
  screen_segment_ = mono ? mono_segment : colour_segment;
  rt_.key_line(false);
  first_game_ = 1;
  for (;;) {
    title_screen();
    fly();
    end_of_game();
  }
}

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Rakete game(rt);
  game.run();
}

}  // namespace rakete
