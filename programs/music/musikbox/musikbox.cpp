#include "music/musikbox/musikbox.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "music/musikbox/tunes.h"
#include "runtime/runtime.h"

namespace musikbox {

namespace {

constexpr int highest_key = 88;
constexpr int silence = 32767;
constexpr char esc = 27;

// Screen codes of the keyboard picture.
constexpr char full_block = static_cast<char>(219);
constexpr char left_half = static_cast<char>(221);
constexpr char right_half = static_cast<char>(222);
constexpr char note_sign = 14;

// The keys with a mark on the drawn keyboard, and the screen column of each mark, for keys
// 39 (B3) to 70; keys above 64 are never shown.
constexpr int first_shown_key = 39;
constexpr int last_shown_key = 64;
constexpr std::array<int, 32> key_columns = {
    5,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19,  // keys 39 to 51
    21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 35,  // keys 52 to 64
    36, 37, 38, 39, 40, 42,                              // keys 65 to 70
};

// The black keys among the 16 white ones: a black key sits right of white key i.
constexpr std::array<int, 10> black_key_positions = {0, 1, 3, 4, 5, 7, 8, 10, 11, 12};

constexpr std::array<std::string_view, 5> menu_lines = {
    " --------- Auswahl --------", " A-MARSCH E-HUMOR  I-SAKURA",   " B-STARS  F-BUG    J-BLUE  ",
    " C-FORTY  G-POP    K-SCALES", " D-HAT    H-DANDY  ESC = ENDE",
};
constexpr std::string_view prompt = "IHRE WAHL BITTE ==>";

class Musikbox {
 public:
  explicit Musikbox(runtime::Runtime& rt) : rt_(rt) {}

  [[noreturn]] void run() {
    start();
    for (;;) menu_loop();
  }

 private:
  // The monochrome adapter has no 40-column mode: the screen keeps its 80 columns there and
  // the 40-column layout stands in their left half.
  void set_width_40() {
    if (!rt_.monochrome_display()) rt_.width(40);
  }

  void start() {
    rt_.clear_keys();
    rt_.key_line(false);
    rt_.screen_text(true);
    rt_.color(15, 0);
    rt_.border(0);
    set_width_40();
    rt_.cls();
    rt_.cursor(false);
    rt_.attempt([&] { rt_.play("mf"); });  // wait mode; a failure changes nothing here
    rt_.screen_text(true);
    set_width_40();
    rt_.color(15, 1);
    rt_.border(1);
    rt_.cls();
    show_menu();
    draw_keyboard();
    draw_frame();
    fill_frequencies();
  }

  void show_menu() {
    for (std::size_t i = 0; i < menu_lines.size(); ++i) {
      rt_.locate(15 + static_cast<int>(i), 7);
      rt_.print(menu_lines[i]);
    }
  }

  void draw_keyboard() {
    rt_.color(15, 0);
    const std::string white_key = {full_block, left_half};
    const std::string black_key = {' ', right_half};
    for (int i = 0; i < 16; ++i) {
      for (int row = 5; row <= 13; ++row) {
        rt_.locate(row, 5 + 2 * i);
        rt_.print_(white_key);
      }
    }
    for (const int i : black_key_positions) {
      for (int row = 5; row <= 9; ++row) {
        rt_.locate(row, 8 + 2 * i);
        rt_.print_(black_key);
      }
    }
  }

  void draw_frame() {
    for (int row = 4; row <= 13; ++row) {
      rt_.color(4, 0);
      rt_.locate(row, 4);
      rt_.print_(std::string(1, left_half));
      rt_.color(15, 0);
      rt_.locate(row, 36);
      rt_.print_(std::string(1, left_half));
      rt_.color(4, 1);
      rt_.locate(row, 37);
      rt_.print_(std::string(1, left_half));
    }
    rt_.color(4, 1);
    const std::string edge = std::string(33, full_block) + left_half;
    for (const int row : {4, 13}) {
      rt_.locate(row, 4);
      rt_.print_(edge);
    }
    rt_.color(0, 7);
  }

  // F(k): keys 0 to 6 are silence, the rest 36.8 Hz times a semitone step per key above 6.
  void fill_frequencies() {
    for (int k = 0; k <= highest_key; ++k) {
      frequency_[static_cast<std::size_t>(k)] =
          k <= 6 ? silence : static_cast<int>(std::lround(36.8 * std::pow(2.0, (k - 6) / 12.0)));
    }
  }

  void show_prompt() {
    rt_.locate(21, 5);
    rt_.print_(prompt);
  }

  void menu_loop() {
    rt_.locate(21, 5);
    rt_.print_(std::string(32, ' '));
    show_prompt();
    const Tune* tune = nullptr;
    std::string key;
    while (tune == nullptr) {
      rt_.clear_keys();
      key = rt_.wait_key();
      if (key == std::string(1, esc)) rt_.run("SPIELE");
      tune = chosen_tune(key);
      if (tune == nullptr) show_prompt();
    }
    rt_.print(" ", key, "-", tune->menu_name);
    show_title(*tune);
    play_tune(*tune);
    rt_.locate(23, 1);
    rt_.color(4, 1);
    rt_.print(std::string(39, ' '));
    rt_.color(0, 7);
  }

  // A to K in either letter case; anything else (special keys too) chooses nothing.
  static const Tune* chosen_tune(const std::string& key) {
    if (key.size() != 1) return nullptr;
    char letter = key[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    for (const Tune& tune : tune_store) {
      if (tune.letter == letter) return &tune;
    }
    return nullptr;
  }

  void show_title(const Tune& tune) {
    const double centre = (40.5 - static_cast<double>(tune.title.size())) / 2.0 + 1.0;
    rt_.locate(23, static_cast<int>(std::lround(centre)));
    rt_.color(15, 4);
    rt_.print_(tune.title);
    rt_.color(0, 7);
  }

  void play_tune(const Tune& tune) {
    for (const Pair& pair : tune.pairs) {
      const std::string key = rt_.inkey();
      if (key == std::string(1, esc)) return;
      if (!key.empty()) rt_.clear_keys();
      if (pair.key == end_pair.key) return;
      const std::optional<int> column = mark_key(pair.key);
      rt_.sound(frequency_[static_cast<std::size_t>(pair.key)], pair.ticks);
      if (!(pair.key == 0 && pair.ticks == 1)) rt_.sound(silence, 1);  // separates the notes
      if (column) unmark_key(*column);
    }
  }

  // The mark goes on the key's lower end: on a white key in row 11, on a black one in row 7.
  // Row 5 tells them apart: a black key's mark column is blank there.
  std::optional<int> mark_key(int key) {
    if (key < first_shown_key || key > last_shown_key) return std::nullopt;
    const int column = key_columns[static_cast<std::size_t>(key - first_shown_key)];
    if (rt_.screen_char(5, column) != ' ') {
      rt_.locate(11, column);
      rt_.color(0, 7);
      rt_.print_(std::string(1, note_sign));
      rt_.color(15, 0);
    } else {
      rt_.locate(7, column);
      rt_.color(15, 0);
      rt_.print_(std::string(1, note_sign));
      rt_.color(0, 7);
    }
    return column;
  }

  void unmark_key(int column) {
    rt_.color(15, 0);
    if (rt_.screen_char(5, column) != ' ') {
      rt_.locate(11, column);
      rt_.print_(std::string(1, full_block));
    } else {
      rt_.locate(7, column);
      rt_.print_(" ");
    }
  }

  runtime::Runtime& rt_;
  std::array<int, highest_key + 1> frequency_{};
};

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Musikbox box(rt);
  box.run();
}

}  // namespace musikbox
