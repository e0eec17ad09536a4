// The course of a knusp game: the program start, the two questions, the turns of two
// players, game over with the entry into the high-score table, and the file KNUSPER.DAT.

#include "knusp/game.h"

#include <string>
#include <utility>

namespace knusp {

namespace {

constexpr std::string_view drive_prompt =
    "Disk mit Datei KNUSPER.DAT einlegen. Wenn fertig <RETURN>";
constexpr int drive_prompt_row = 6;
// How long the pause loop idles between looks at the keys.
constexpr long pause_passes = 10;

}  // namespace

Game::Game(runtime::Runtime& rt) : rt_(rt), play_(*this, colour_geometry) {}

void Game::run() {
  rt_.cls();
  rt_.randomize(rt_.seconds_of_day() % 60);  // the seconds of the time of day
  set_traps();
  display_setup();
  title_screen();
  rt_.wait_key();
  rt_.cls();
  read_scores();
  const int players = players_question();
  rt_.print();
  rt_.cursor(false);
  const bool slow = speed_question();
  for (int trap = runtime::trap_up; trap <= runtime::trap_down; ++trap) rt_.key_on(trap);
  play_.requested_direction = dir_none;
  new_game(players, slow);
  draw_level();
  play_loop();
}

// F9 pauses until F10; F1 starts the program anew. The cursor keys set Mumpel's way.
void Game::set_traps() {
  rt_.on_key(runtime::trap_f9, [this] {
    paused_ = true;
    while (paused_) rt_.busy_wait(pause_passes, busy_wait_pass);
  });
  rt_.on_key(runtime::trap_f10, [this] { paused_ = false; });
  rt_.on_key(runtime::trap_f1, [this] { rt_.restart(); });
  rt_.on_key(runtime::trap_up, [this] { play_.requested_direction = dir_up; });
  rt_.on_key(runtime::trap_left, [this] { play_.requested_direction = dir_left; });
  rt_.on_key(runtime::trap_right, [this] { play_.requested_direction = dir_right; });
  rt_.on_key(runtime::trap_down, [this] { play_.requested_direction = dir_down; });
  rt_.key_on(9);
  rt_.key_on(10);
  rt_.key_on(runtime::trap_f1);
}

int Game::players_question() {
  for (;;) {
    rt_.locate(23, 1);
    rt_.print_("Wieviel Spieler (1 oder 2)");
    for (;;) {
      const std::string key = rt_.wait_key();
      const double value = runtime::val(key);
      if (value <= 0) continue;
      if (value == 1 || value == 2) return static_cast<int>(value);
      break;
    }
    rt_.beep();
    rt_.locate(23, 1);
    rt_.print_(runtime::spc(39));
  }
}

bool Game::speed_question() {
  rt_.print_("Schnelles oder langsames Spiel (S/L)");
  for (;;) {
    const std::string key = rt_.wait_key();
    if (key == "L" || key == "l") return true;
    if (key == "S" || key == "s") return false;
  }
}

void Game::new_game(int players, bool slow) {
  players_ = players;
  play_.slow = slow;
  play_.player = PlayerSet{};
  waiting_ = PlayerSet{};
  current_ = 1;
  p_ = panel_columns[0];
  q_ = panel_columns[1];
  first_change_pending_ = true;
  kept_pages_ = {};
  page_start_ = 0;
  if (!mono_) rt_.screen_pages(0, 0);
}

void Game::play_loop() {
  for (;;) play_.frame();
}

// --- What the play asks of the program ------------------------------------------------------

float Game::coin() {
  return rt_.rnd();
}

void Game::delay(double count) {
  // A fractional count waits its whole part.
  rt_.busy_wait(static_cast<long>(count + 1e-9), busy_wait_pass);
}

void Game::sound(double hz, double bios_ticks) {
  rt_.sound(hz, bios_ticks);
}

void Game::play(std::string_view music) {
  rt_.play(music);
}

void Game::show_score(int score) {
  rt_.color(7, 0);
  print_at(panel_score_row, geo_.screen_column(p_), score);
}

void Game::show_lives(int count) {
  put_lives(p_, count);
}

void Game::erase_life(int index) {
  blank_life(p_, index);
}

void Game::next_level() {
  draw_level();
}

// A player without lives is passed over: the turn goes to the other one only while he has
// lives left.
bool Game::turn_passes() {
  return players_ == 2 && waiting_.lives > 0;
}

bool Game::after_lost_life() {
  const bool other_plays = turn_passes();
  if (play_.player.lives <= 0 && !other_plays) game_over();
  if (other_plays) change_turns();
  return other_plays;
}

void Game::change_turns() {
  std::swap(play_.player, waiting_);
  std::swap(p_, q_);
  current_ = current_ == 1 ? 2 : 1;
  use_page(current_);
  rt_.color(7, 0);
  print_at(panel_score_row, geo_.screen_column(q_), waiting_.score);
  print_level_at(panel_level_row, geo_.screen_column(q_), waiting_.level);
  blank_life(q_, waiting_.lives);                                      // the life he has just lost
  if (play_.player.lives > 0) blank_life(p_, play_.player.lives - 1);  // his life in play
  if (first_change_pending_) {
    first_change_pending_ = false;
    draw_level();
  }
}

// --- Game over and the high scores ----------------------------------------------------------

void Game::game_over() {
  for (int trap = runtime::trap_up; trap <= runtime::trap_down; ++trap) rt_.key_off(trap);
  if (players_ == 2 && !mono_) {
    page_start_ = 0;
    rt_.screen_pages(0, 0);
  }
  rt_.cls();
  if (players_ == 2) {
    high_score_test(set_of(2), 2);
    high_score_test(set_of(1), 1);
  } else {
    high_score_test(set_of(1), 1);
  }
  rt_.locate(22, 1);
  rt_.print("Punkte: ", set_of(1).score);
  rt_.locate(23, 1);
  rt_.print("Ein weiteres Spiel (j oder n)?");
  for (;;) {
    const std::string key = rt_.wait_key();
    if (key == "j" || key == "J") {
      rt_.print_("Bitte warten.....");
      rt_.restart();
    }
    if (key == "n" || key == "N") {
      rt_.cls();
      rt_.locate(22, 1);
      rt_.width(80);
      rt_.run("SPIELE");
    }
    rt_.print();
    rt_.print_("Antworte j oder n");
  }
}

void Game::high_score_test(const PlayerSet& set, int number) {
  if (!enters_table(table_, set.score)) return;
  rt_.clear_keys();
  rt_.print("Spieler ", std::to_string(number), "'s Punkte ist", set.score,
            "einer der 10 Besten !!!!!!");
  rt_.print();
  const std::string typed = rt_.input_line("Ihr Name bitte...");
  save_entry(Entry{stored_name(typed), set.score, ghosts_in_game, set.level});
  if (number == 1) table_screen();
}

void Game::read_scores() {
  for (;;) {
    try {
      runtime::InputFile file = rt_.open_input(score_file_name);
      table_ = read_table(file).table;
      file.close();
      table_screen();
      return;
    } catch (const runtime::Error& e) {
      if (e.code() == runtime::ErrorCode::file_not_found) {
        table_ = nobody_table();
        rt_.cls();
        return;
      }
      if (e.code() != runtime::ErrorCode::disk_not_ready) throw;
      if (!drive_not_ready()) {
        // Given up: the game goes on with an empty table; the file stays as it is, and a
        // save merges with whatever it holds then.
        table_ = empty_table();
        return;
      }
    }
  }
}

// Under the directory's lock: the file is read again (another knusp may have saved since
// the start), the entry goes in, and the file is written whole, replacing the old one.
// A file with unsound lines is kept as KNUSPER.BAK first, as nothing of it is lost.
void Game::save_entry(const Entry& entry) {
  for (;;) {
    Table merged = table_;
    try {
      const pc::Disk::Lock lock = rt_.lock_directory();
      try {
        runtime::InputFile file = rt_.open_input(score_file_name);
        const ReadTable on_disk = read_table(file);
        file.close();
        if (on_disk.unsound) rt_.copy_file(score_file_name, backup_file_name);
        merged = on_disk.table;
      } catch (const runtime::Error& e) {
        if (e.code() != runtime::ErrorCode::file_not_found) throw;
      }
      insert_entry(merged, entry);
      runtime::OutputFile file = rt_.open_output(score_file_name);
      write_table(file, merged);
      file.close();
      table_ = std::move(merged);
      return;
    } catch (const runtime::Error& e) {
      // A full disk asks for the disk too: the user can make room and the score is kept.
      if (e.code() != runtime::ErrorCode::disk_not_ready &&
          e.code() != runtime::ErrorCode::disk_full)
        throw;
      if (!drive_not_ready()) {
        // Given up: the old file stays; the entry is shown but not kept.
        insert_entry(table_, entry);
        return;
      }
    }
  }
}

// Asks for the disk at width 80, then brings back the game's own width and colours. Enter
// tries again (true); Esc gives up (false), for a disk that will not become ready.
bool Game::drive_not_ready() {
  rt_.width(80);
  rt_.locate(drive_prompt_row, 1);
  const bool again = rt_.input_line_or_escape(drive_prompt).has_value();
  if (geo_.width != 80) {
    rt_.width(geo_.width);
  } else {
    rt_.cls();
  }
  rt_.color(7, 0);
  rt_.locate(1, 1);
  return again;
}

}  // namespace knusp
