// The brick-wall ball game on the four-colour graphics screen. A ball bounces inside a
// walled playfield; the paddle on line 181 (keys 4, 5 and 6) keeps it in play; every brick
// the ball touches disappears and scores. Three balls make a game, a cleared wall is
// rebuilt with balls and score kept, and the pace is chosen with a digit before each wall.

#include "arcade/bricks/bricks.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace bricks {

namespace {

// One pass of the counted busy-wait loop. A step waits pace x pace passes: pace "1" moves
// the ball about 4 pixels a millisecond and a half, pace "9" one step a tenth of a second.
constexpr pc::Ticks busy_wait_pass = pc::ticks_from_us(150);

constexpr std::string_view refusal_lines[] = {
    "SIE BENUTZEN NICHT DEN COLOR/GRAPHICS MONITOR ADAPTER!",
    "DIESES PROGRAMM BENÖTIGT COLOR-BILDSCHIRM UND ADAPTER.",
    "TASTE DRÜCKEN, UM FORTZUFAHREN",
};

constexpr std::string_view esc_key = "\x1b";

// The playfield and its wall.
constexpr int field_left = 80;
constexpr int field_top = 20;
constexpr int field_right = 241;
constexpr int field_bottom = 185;
constexpr int wall_colour = 2;

// The bricks: 4 rows by 8 columns, 18 x 8 pixels each in a 20 x 12 grid.
constexpr int brick_rows = 4;
constexpr int brick_columns = 8;
constexpr int bricks_per_wall = brick_rows * brick_columns;
constexpr int brick_left = 82;
constexpr int brick_top = 48;
constexpr int brick_pitch_x = 20;
constexpr int brick_pitch_y = 12;
constexpr int brick_width = 18;
constexpr int brick_height = 8;

// The ball picture and where a new ball starts.
constexpr int ball_radius = 2;
constexpr int ball_centre = 3;
constexpr int ball_size = 6;
constexpr int ball_start_x = 80;
constexpr int ball_start_y = 100;
constexpr int ball_start_step = 4;
constexpr int ball_left_limit = 80;
constexpr int ball_right_limit = 234;
constexpr int ball_top_limit = 24;
constexpr int ball_catch_line = 175;

// The paddle.
constexpr int paddle_line = 181;
constexpr int paddle_start = 150;
constexpr int paddle_step = 5;
constexpr int paddle_min = 80;
constexpr int paddle_max = 221;
constexpr int paddle_colour = 3;

constexpr int balls_per_game = 3;
constexpr int pace_factor = 3;

class Bricks {
 public:
  explicit Bricks(runtime::Runtime& rt) : rt_(rt) {}
  [[noreturn]] void run();

 private:
  [[noreturn]] void refuse();
  void set_up_screen();
  void make_ball_picture();
  void build_wall();
  void draw_bricks();
  void show_status();
  void pace_prompt();
  bool new_ball();
  void play_ball();
  bool step();
  void lose_ball(int old_x, int old_y);
  void hit_brick();
  void print_balls();
  void print_score();

  runtime::Runtime& rt_;
  runtime::Sprite ball_;
  int ball_x_ = 0;
  int ball_y_ = 0;
  int ball_dx_ = 0;
  int ball_dy_ = 0;
  int paddle_x_ = paddle_start;
  int paddle_speed_ = 0;
  int balls_left_ = balls_per_game;
  int bricks_left_ = bricks_per_wall;
  int bricks_score_ = 0;
  int pace_ = pace_factor;
  bool next_wall_ = false;
};

// The refusal on a monochrome adapter.
void Bricks::refuse() {
  rt_.width(80);
  rt_.cls();
  rt_.locate(3, 1);
  for (const std::string_view line : refusal_lines) rt_.print(line);
  rt_.wait_key();
  rt_.run("SPIELE");
}

// The four-colour graphics screen, cleared.
void Bricks::set_up_screen() {
  rt_.cls();
  rt_.screen_graphics();
  rt_.color_graphics(0, 1);
}

// The ball: a filled circle, copied for exclusive-or puts.
void Bricks::make_ball_picture() {
  rt_.circle(ball_centre, ball_centre, ball_radius, 3);
  rt_.paint(ball_centre, ball_centre, 3);
  ball_ = rt_.get(0, 0, ball_size - 1, ball_size - 1);
}

void Bricks::draw_bricks() {
  for (int i = 0; i < brick_rows; ++i) {
    for (int j = 0; j < brick_columns; ++j) {
      const int x = brick_left + brick_pitch_x * j;
      const int y = brick_top + brick_pitch_y * i;
      rt_.box_fill(x, y, x + brick_width, y + brick_height, (i + j) % 2 == 0 ? 1 : 2);
    }
  }
}

void Bricks::print_balls() {
  rt_.locate(2, 2);
  rt_.print_("BALL IM SPIEL", balls_left_);
}

void Bricks::print_score() {
  rt_.locate(2, 22);
  rt_.print_("PUNKTE", bricks_score_);
}

// The status line.
void Bricks::show_status() {
  print_balls();
  print_score();
  rt_.locate(2, 34);
  rt_.print_("BRICKS");
}

// The frame, the field, the bricks and the status line, then the pace prompt. A new game
// (next_wall_ off) starts the counts anew;
// a cleared wall keeps balls and score.
void Bricks::build_wall() {
  rt_.box_fill(0, 0, 319, 199, wall_colour);
  rt_.box_fill(field_left, field_top, field_right, field_bottom, 0);
  rt_.sound(1000, 1);
  draw_bricks();
  if (!next_wall_) {
    balls_left_ = balls_per_game;
    bricks_score_ = 0;
  }
  bricks_left_ = bricks_per_wall;
  paddle_x_ = paddle_start;
  paddle_speed_ = 0;
  show_status();
  pace_prompt();
}

// Waits for Esc (to the menu) or a digit 1-9 (the pace); the key typed is shown.
void Bricks::pace_prompt() {
  rt_.locate(25, 2);
  rt_.print_("ESC=ENDE");
  rt_.locate(25, 28);
  rt_.print_("1-9=POWER ");
  for (;;) {
    const std::string key = rt_.wait_key();
    if (key == esc_key) rt_.run("SPIELE");
    // A key without a character (cursor, function keys) has nothing to show.
    if (key.size() == 1) {
      rt_.locate(25, 38);
      rt_.print_(key);
    }
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') {
      pace_ = pace_factor * (key[0] - '0');
      break;
    }
  }
  rt_.locate(10, 2);
  rt_.print_("5=STOP");
  rt_.locate(15, 2);
  rt_.print_("4=LINKS");
  rt_.locate(20, 2);
  rt_.print_("6=RECHTS");
}

// New ball: false when the game is over (after its closing pace prompt).
bool Bricks::new_ball() {
  print_balls();
  if (balls_left_ == 0) {
    rt_.locate(15, 13);
    rt_.print_("SPIELENDE !!");
    next_wall_ = false;
    pace_prompt();
    return false;
  }
  ball_x_ = ball_start_x;
  ball_y_ = ball_start_y;
  ball_dx_ = ball_start_step;
  ball_dy_ = ball_start_step;
  rt_.put(ball_x_, ball_y_, ball_);
  return true;
}

// Ball lost: the ball still stands at its old place.
void Bricks::lose_ball(int old_x, int old_y) {
  --balls_left_;
  rt_.sound(2000, 1);
  rt_.put(old_x, old_y, ball_);
}

// A hit brick: the brick under the ball's centre goes, the ball turns back.
void Bricks::hit_brick() {
  rt_.paint(ball_x_ + 2, ball_y_ + 2, 0, 0);
  ball_dy_ = -ball_dy_;
  rt_.sound(1000, 2);
  ball_y_ += 2 * ball_dy_;
  --bricks_left_;
  ++bricks_score_;
  print_score();
}

// One step; false when the ball was lost.
bool Bricks::step() {
  const std::string key = rt_.inkey();
  if (key == esc_key) rt_.run("spiele");
  if (key == "6") paddle_speed_ = paddle_step;
  if (key == "4") paddle_speed_ = -paddle_step;
  if (key == "5" || key == " ") paddle_speed_ = 0;

  const int old_paddle = paddle_x_;
  const int moved = paddle_x_ + paddle_speed_;
  if (moved >= paddle_min && moved <= paddle_max) paddle_x_ = moved;

  rt_.busy_wait(static_cast<long>(pace_) * pace_, busy_wait_pass);

  rt_.line(old_paddle, paddle_line, old_paddle + paddle_length - 1, paddle_line, 0);
  rt_.line(paddle_x_, paddle_line, paddle_x_ + paddle_length - 1, paddle_line, paddle_colour);

  const int old_x = ball_x_;
  const int old_y = ball_y_;
  ball_x_ += ball_dx_;
  if (ball_x_ < ball_left_limit || ball_x_ > ball_right_limit) {
    ball_dx_ = -ball_dx_;
    ball_x_ += 2 * ball_dx_;
  }
  ball_y_ += ball_dy_;
  if (ball_y_ < ball_top_limit) {
    ball_dy_ = -ball_dy_;
    ball_y_ += 2 * ball_dy_;
  }
  if (ball_y_ > ball_catch_line) {
    if (!caught(ball_x_, paddle_x_)) {
      lose_ball(old_x, old_y);
      return false;
    }
    ball_dy_ = -ball_dy_;
    ball_y_ += 2 * ball_dy_;
    ball_dx_ = bounce_step(ball_x_, paddle_x_);
    rt_.sound(800, 1);
  }

  rt_.put(old_x, old_y, ball_);
  if (rt_.point(ball_x_ + 2, ball_y_ + 2) != 0) {
    hit_brick();
    if (bricks_left_ == 0) {
      // The new wall covers the ball; play goes on with a fresh one, balls and score kept.
      next_wall_ = true;
      build_wall();
      new_ball();
      return true;
    }
  }
  rt_.put(ball_x_, ball_y_, ball_);
  return true;
}

// Steps until the ball is lost; a cleared wall brings a fresh ball on the new wall.
void Bricks::play_ball() {
  while (step()) {
  }
}

void Bricks::run() {
  if (rt_.monochrome_display()) refuse();
  set_up_screen();
  make_ball_picture();
  for (;;) {
    build_wall();
    while (new_ball()) play_ball();
  }
}

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Bricks game(rt);
  game.run();
}

}  // namespace bricks
