// The worm game's screens: the program and game start, the intro and title, the status
// line, the walls, the extra life, the victory and the final screen.

#include "krixi/game.h"

namespace krixi {

void Krixi::program_start() {
  const int equipment = rt_.peek(equipment_segment, equipment_offset);
  rt_.screen_text(true);
  rt_.key_line(false);
  layout_ = layout_for(equipment);
  rt_.width(layout_.width);
  screen_.emplace(rt_, layout_.segment);
  rt_.cursor(false);
  title_delay_ = first_title_delay;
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
  mushrooms_left_ = start_mushrooms;
  max_length_ = start_max_length;
  body_colour_ = first_body_colour;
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
    rt_.busy_wait(title_delay_, busy_wait_pass);
  }
  put(row, 32, std::string(8, ' '));
  if (title_delay_ > later_title_delay) title_delay_ -= 50;
}

// Every poll without the right key draws a random number: the time taken to answer is

void Krixi::status_line() {
  rt_.color(15);
  rt_.locate(1, 1);
  rt_.print("PUNKTE", score_, " RAUM", room_, " PILZE", mushrooms_left_, " LEBEN", lives_);
  rt_.color(7);
}

void Krixi::border() {
  put(2, 1, chars(field_columns, wall_char));
  put(24, 1, chars(field_columns - 1, wall_char));
  rt_.color(wall_colour);
  write_cell(*screen_, border_corner_offset(layout_.row_stride), wall_char, wall_colour);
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
  if (score_ > best_score_) {
    best_score_ = score_;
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
  rt_.print_("HÖCHSTE PUNKTZAHL ", best_score_);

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

}  // namespace krixi
