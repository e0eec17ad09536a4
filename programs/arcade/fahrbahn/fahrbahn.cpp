// The lane-change car game on the four-colour graphics screen. A car drives up a two-lane
// road while a Hirsch after another comes down in a random lane; any key changes lanes.
// Eleven animals dodged win the race for the driver, a meeting wins it for the Hirsch, and
// races follow each other until Esc.

#include "arcade/fahrbahn/fahrbahn.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"

namespace fahrbahn {

namespace {

// One pass of the counted busy-wait loop: the 1000 passes after a won race last a second,
// the 2000 after a crash two, the 9000 after the error text nine.
constexpr pc::Ticks busy_wait_pass = pc::ticks_from_ms(1);
constexpr long win_wait = 1000;
constexpr long crash_wait = 2000;
constexpr long error_wait = 9000;

constexpr std::string_view refusal_lines[] = {
    "SIE BENUTZEN NICHT DEN COLOR/GRAPHICS MONITOR ADAPTER!",
    "DIESES PROGRAMM BENÖTIGT COLOR-BILDSCHIRM UND ADAPTER.",
    "LEERTASTE DRÜCKEN, UM FORTZUFAHREN",
};
constexpr std::string_view error_text = "DIESES PROGRAMM BENOETIGT 'GRAFIK-LAUFZEIT'";

constexpr std::string_view esc_key = "\x1b";
constexpr std::string_view space_key = " ";

// The animal picture: drawing strings, the fill, the eyes and the rectangle copied.
constexpr std::string_view animal_strings[] = {
    "S08",
    "BM14,18",
    "M+2,-4R8M+1,-1U1M+1,+1M+2,-1",
    "M-1,1M+1,3M-1,1M-1,-2M-1,2",
    "D3L1U3M-1,1D2L1U2L3D2L1U2M-1,-1",
    "D3L1U5M-2,3U1",
};
struct Point {
  int x;
  int y;
};
constexpr Point animal_fill = {21, 14};
constexpr Point animal_eyes[] = {{37, 10}, {40, 10}, {37, 11}, {40, 11}};
constexpr Point animal_from = {13, 0};
constexpr Point animal_to = {45, 25};

// The car picture, drawn in its ground box, which is then filled white.
constexpr std::string_view car_strings[] = {
    "S8C3",
    "BM12,1r3m+1,3d2R1ND2u1r2d4l2u1l1",
    "d7R1nd2u2r3d6l3u2l1d3m-1,1l3",
    "m-1,-1u3l1d2l3u6r3d2nd2r1u7l1d1l2",
    "u4r2d1nd2R1U2",
    "M+1,-3",
    "BD10D2R3U2M-1,-1L1M-1,1",
    "BD3D1R1U1L1BR2R1D1L1U1",
    "BD2BL2D1R1U1L1BR2R1D1L1U1",
    "BD2BL2D1R1U1L1BR2R1D1L1U1",
};
constexpr Point car_ground_to = {40, 60};
constexpr Point car_from = {1, 1};
constexpr Point car_to = {29, 45};

// Sizes of the two pictures.
constexpr int car_width = 29;
constexpr int car_height = 45;
constexpr int animal_width = 33;
constexpr int animal_height = 26;

// The road.
constexpr int left_lane = 105;
constexpr int right_lane = 147;
constexpr int lane_sum = left_lane + right_lane;  // x -> lane_sum - x changes lanes
constexpr int road_left = 100;
constexpr int road_right = 180;
constexpr int centre_x = 140;
constexpr int centre_top = 6;
constexpr int centre_strip_height = 193;
constexpr int verge_colour = 1;

constexpr int car_start_y = 105;
constexpr int car_rise = 4;
constexpr int finish_line = 60;
constexpr int animal_start_range = 32;
constexpr int animal_step = 6;
constexpr int animal_first_drawn = 3;
constexpr int animal_last_y = 124;

// Where the crash pieces fly to.
constexpr int animal_right_goal_x = 294;
constexpr int car_right_goal_x = 291;
constexpr int car_goal_y = 155;
constexpr int crash_frames = 6;

// A picture copied from the screen and where it stands now.
struct Piece {
  runtime::Sprite sprite;
  int x;
  int y;
};

// `from` moved by the share `f` of its distance to `goal`, in whole pixels.
int toward(int from, int goal, double f) {
  return static_cast<int>(std::lround(from + f * (goal - from)));
}

class Fahrbahn {
 public:
  explicit Fahrbahn(runtime::Runtime& rt) : rt_(rt) {}
  [[noreturn]] void run();

 private:
  [[noreturn]] void refuse();
  [[noreturn]] void back_to_menu();
  [[noreturn]] void error_trap();
  void make_pictures();
  void make_animal_picture();
  void make_car_picture();
  void new_race();
  bool animal_pass();
  void change_lanes();
  void driver_wins();
  void crash();
  void put_car();

  runtime::Runtime& rt_;
  runtime::Sprite car_;
  runtime::Sprite animal_;
  runtime::Sprite centre_strip_;
  int car_x_ = left_lane;
  int car_y_ = car_start_y;
  int animal_x_ = left_lane;
  int animal_y_ = 0;
  int hirsch_score_ = 0;
  int driver_score_ = 0;
};

void Fahrbahn::back_to_menu() {
  rt_.screen_text(true);
  rt_.run("SPIELE");
}

// On a monochrome adapter the refusal; only Esc or the space bar lead back to the menu.
void Fahrbahn::refuse() {
  rt_.width(80);
  rt_.cls();
  rt_.locate(3, 1);
  for (const std::string_view line : refusal_lines) rt_.print(line);
  rt_.clear_keys();
  for (;;) {
    const std::string key = rt_.wait_key();
    if (key == esc_key || key == space_key) break;
  }
  back_to_menu();
}

// The error trap names the runtime the program needs. The text is shown on the 40-column
// text screen, where its blinking colour exists and nothing of the race covers it.
void Fahrbahn::error_trap() {
  rt_.screen_text(true);
  rt_.width(40);
  rt_.color(31, 0);
  rt_.print(error_text);
  rt_.color(15, 0);
  rt_.busy_wait(error_wait, busy_wait_pass);
  back_to_menu();
}

void Fahrbahn::make_animal_picture() {
  rt_.cls();
  for (const std::string_view s : animal_strings) rt_.draw(s);
  rt_.paint(animal_fill.x, animal_fill.y, 3);
  for (const Point p : animal_eyes) rt_.pset(p.x, p.y, 3);
  animal_ = rt_.get(animal_from.x, animal_from.y, animal_to.x, animal_to.y);
}

// The ground around the car becomes white; the car is put back inverted, so it shows as a
// white car on the dark road.
void Fahrbahn::make_car_picture() {
  rt_.cls();
  for (const std::string_view s : car_strings) rt_.draw(s);
  rt_.box(0, 0, car_ground_to.x, car_ground_to.y, 3);
  rt_.paint(1, 1, 3);
  car_ = rt_.get(car_from.x, car_from.y, car_to.x, car_to.y);
}

// The animal's and the car's pictures, drawn and taken, and the centre strip.
void Fahrbahn::make_pictures() {
  make_animal_picture();
  make_car_picture();
  rt_.cls();
  centre_strip_.width = 1;
  centre_strip_.height = centre_strip_height;
  centre_strip_.pixels.assign(static_cast<std::size_t>(centre_strip_height), 3);
}

void Fahrbahn::put_car() {
  rt_.put(car_x_, car_y_, car_, runtime::PutMode::preset);
}

// A new race: the road, the verges, the texts and the car at the bottom left.
void Fahrbahn::new_race() {
  rt_.cls();
  rt_.box(0, 0, 305, 199, 3);
  rt_.box_fill(6, 6, 97, 195, verge_colour);
  rt_.box_fill(183, 6, 305, 195, verge_colour);
  rt_.locate(3, 5);
  rt_.print_("Hirsch");
  rt_.locate(3, 29);
  rt_.print_("Fahrer");
  rt_.locate(19, 25);
  rt_.print_("Leertaste    ");
  rt_.locate(20, 25);
  rt_.print_("wechselt die ");
  rt_.locate(21, 25);
  rt_.print_("Fahrbahn.    ");
  rt_.locate(23, 25);
  rt_.print_("ESC-Taste    ");
  rt_.locate(24, 25);
  rt_.print_("ist Ende.    ");
  for (int y = 4; y <= 184; y += 20) rt_.line(centre_x, y, centre_x, y + 10, 3);
  rt_.line(road_left, 0, road_left, 199, 3);
  rt_.line(road_right, 0, road_right, 199, 3);
  car_y_ = car_start_y;
  car_x_ = left_lane;
}

// Step b: the car leaves its lane for the other one.
void Fahrbahn::change_lanes() {
  rt_.box_fill(car_x_, car_y_, car_x_ + car_width - 1, car_y_ + car_height - 1, 0);
  car_x_ = lane_sum - car_x_;
  put_car();
  rt_.sound(200, 1);
}

// One animal down the road: false when the race is over, won by the driver once the car
// has passed the finish line, or by the Hirsch after a crash.
bool Fahrbahn::animal_pass() {
  rt_.locate(5, 6);
  rt_.print_(hirsch_score_);
  rt_.locate(5, 31);
  rt_.print_(driver_score_);
  car_y_ -= car_rise;
  if (car_y_ < finish_line) {
    driver_wins();
    return false;
  }
  put_car();
  animal_x_ = rt_.rnd() < 0.5f ? left_lane : right_lane;
  animal_y_ = -static_cast<int>(std::lround(rt_.rnd() * animal_start_range));
  while (animal_y_ <= animal_last_y) {
    // Each tone waits for the one before it, so a step lasts one timer tick.
    rt_.sound(20000, 1);
    const std::string key = rt_.inkey();
    if (key == esc_key) back_to_menu();
    rt_.clear_keys();
    if (!key.empty()) change_lanes();
    if (animal_y_ >= animal_first_drawn) {
      rt_.put(animal_x_, animal_y_, animal_, runtime::PutMode::pset);
    }
    if (animal_x_ == car_x_ && animal_y_ + animal_height - 1 >= car_y_) {
      crash();
      return false;
    }
    // Dashes and gaps of the centre line swap: the road seems to move.
    if (animal_y_ % 4 == 0) rt_.put(centre_x, centre_top, centre_strip_);
    animal_y_ += animal_step;
  }
  rt_.box_fill(animal_x_, animal_last_y, animal_x_ + animal_width - 1,
               animal_last_y + animal_height - 1, 0);
  return true;
}

void Fahrbahn::driver_wins() {
  ++driver_score_;
  rt_.locate(7, 25);
  rt_.print_("Hirsch verliert !");
  rt_.busy_wait(win_wait, busy_wait_pass);
}

// The animal and the car break into halves that fly apart to the screen's edges.
void Fahrbahn::crash() {
  ++hirsch_score_;
  rt_.locate(14, 6);
  rt_.print_("BUMMS");
  const int ax = animal_x_;
  const int ay = animal_y_;
  const int cx = car_x_;
  const int cy = car_y_;
  Piece animal_left{rt_.get(ax, ay, ax + 16, ay + 25), ax, ay};
  Piece animal_right{rt_.get(ax + 17, ay, ax + 31, ay + 25), ax + 17, ay};
  Piece car_left{rt_.get(cx, cy, cx + 14, cy + 44), cx, cy};
  Piece car_right{rt_.get(cx + 15, cy, cx + 28, cy + 44), cx + 15, cy};
  Piece* const pieces[] = {&animal_left, &animal_right, &car_left, &car_right};
  for (int k = crash_frames; k >= 0; --k) {
    const double f = 1.0 / std::pow(2.0, k);
    for (const Piece* p : pieces) rt_.put(p->x, p->y, p->sprite);
    animal_left.x = toward(animal_left.x, 0, f);
    animal_left.y = toward(animal_left.y, 0, f);
    animal_right.x = toward(animal_right.x, animal_right_goal_x, f);
    animal_right.y = animal_left.y;
    car_left.x = toward(car_left.x, 0, f);
    car_right.x = toward(car_right.x, car_right_goal_x, f);
    car_left.y = toward(car_left.y, car_goal_y, f);
    car_right.y = car_left.y;
    for (const Piece* p : pieces) rt_.put(p->x, p->y, p->sprite);
    rt_.sound(static_cast<double>(37 + std::lround(rt_.rnd() * 200)), 4);
  }
  rt_.busy_wait(crash_wait, busy_wait_pass);
}

void Fahrbahn::run() {
  rt_.clear_keys();
  rt_.key_line(false);
  rt_.screen_text(true);
  rt_.color(15, 0);
  rt_.border(0);
  // The monochrome adapter has no 40 columns: it is told so before the width changes.
  if (rt_.monochrome_display()) refuse();
  rt_.width(40);
  rt_.cls();
  rt_.key_line(false);
  try {
    rt_.play("p16");
    rt_.color(0);
    rt_.screen_graphics();
    rt_.color_graphics(8, 1);
    make_pictures();
    for (;;) {
      new_race();
      while (animal_pass()) {
      }
    }
  } catch (const runtime::Error&) {
    error_trap();
  }
}

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Fahrbahn game(rt);
  game.run();
}

}  // namespace fahrbahn
