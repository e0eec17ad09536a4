// The program selector: reads SPIELE.DAT, lists it in two columns, reads the choice and
// starts the chosen program. Colour-only programs (a star in the line) are refused on a
// monochrome display with a blinking warning. One error handler covers the whole menu:
// whatever fails, the menu goes on with the statement after the failing one.

#include "spiele/spiele.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "spiele/list_line.h"

namespace spiele {

namespace {

constexpr int max_entries = 36;
constexpr int left_column_entries = 18;
constexpr std::string_view list_file_name = "SPIELE.DAT";

constexpr std::string_view menu_title =
    "          T R E V A L I N K ' s                   F A R N G L O C K E          ";
constexpr std::size_t rule_length = 79;
constexpr char double_line = '\xCD';  // code 205

constexpr std::string_view choice_prompt = "0=ENDE     Programm-Wahl:";
constexpr std::string_view more_programs_note =
    "       In der Datei SPIELE.DAT können weitere Spiele aufgenommen werden.";
constexpr std::string_view colour_note =
    "                 Programme mit * benötigen Color-Grafik Karte.";
constexpr std::string_view colour_warning =
    "                Programme mit * benoetigen Color-Grafik Karte.";
constexpr std::size_t warning_blank_length = 63;

constexpr int prompt_row = 22;
constexpr int prompt_column = 25;
constexpr int input_column = 51;
constexpr std::size_t input_field_length = 28;
constexpr int warning_row = 24;

constexpr int warning_blinks = 10;
constexpr double blank_tone_hz = 500.0;
constexpr double text_tone_hz = 700.0;
constexpr double warning_tone_ticks = 5.0;
// How often the warning looks whether its tone has ended.
constexpr pc::Ticks tone_wait_pass = pc::ticks_from_ms(1);

constexpr int colour_title = 11;
constexpr int colour_list = 14;
constexpr int colour_prompt = 15;
constexpr int colour_notes = 7;

class Menu {
 public:
  explicit Menu(runtime::Runtime& rt) : rt_(rt) {}
  void run();

 private:
  void set_up_screen();
  void read_list();
  void show_prompt();
  std::string read_choice();
  void start(int entry);
  void warn_colour_only();
  void wait_for_tone();

  runtime::Runtime& rt_;
  std::array<std::string, max_entries + 1> program_name_{};  // by entry number 1-36
  std::array<int, max_entries + 1> colour_flag_{};
  int count_ = 0;
};

// The screen, the title and the double line.
void Menu::set_up_screen() {
  rt_.key_line(false);
  rt_.cls();
  rt_.cursor(true);
  rt_.screen_text();
  rt_.color(7, 0);
  rt_.border(0);
  rt_.screen_text();
  rt_.width(80);
  rt_.color(colour_title);
  rt_.print(menu_title);
  rt_.color(colour_title, 0);
  rt_.print(std::string(rule_length, double_line));
  rt_.color(colour_list, 0);
  rt_.print();
}

// Up to 36 lines of SPIELE.DAT, numbered in two columns. When the file cannot be
// opened, the end-of-file test and every read fail and are skipped, so all 36 places show
// only their number and every program name is empty.
void Menu::read_list() {
  std::optional<runtime::InputFile> list;
  rt_.attempt([&] { list = rt_.open_input(list_file_name); });
  int n = 1;
  for (; n <= max_entries; ++n) {
    if (list && list->eof()) break;
    std::string line;
    if (list) rt_.attempt([&] { line = list->read_line(); });
    const ListLine entry = split_list_line(line);
    program_name_[static_cast<std::size_t>(n)] = entry.name;
    colour_flag_[static_cast<std::size_t>(n)] = entry.needs_colour ? 1 : 0;
    if (n <= left_column_entries) {
      rt_.locate(n + 3, 5);
    } else {
      rt_.locate(n - 15, 40);
    }
    rt_.print_(n, "= ");
    // A line without a comma has no title to cut out: that statement fails, and the line
    // is not ended either.
    if (entry.title) rt_.print(*entry.title);
  }
  if (list) list->close();
  count_ = n - 1;
}

// The choice prompt and the notes beside it.
void Menu::show_prompt() {
  rt_.color(colour_prompt);
  rt_.locate(prompt_row, prompt_column);
  rt_.print_(choice_prompt);
  rt_.color(colour_notes);
  rt_.print(more_programs_note);
  rt_.print_(colour_note);
}

// Clears the input field and reads the choice, echoed in colour 15.
std::string Menu::read_choice() {
  rt_.color(colour_prompt);
  rt_.locate(prompt_row, input_column);
  rt_.print_(std::string(input_field_length, ' '));
  rt_.locate(prompt_row, input_column);
  return rt_.input_line();
}

// The start replaces the menu; when it fails, the warning follows.
void Menu::start(int entry) {
  rt_.cls();
  if (!rt_.attempt([&] { rt_.run(program_name_[static_cast<std::size_t>(entry)]); })) {
    warn_colour_only();
  }
}

// The warning blinks: the text stands while the 700 Hz tone sounds, and the line is blank
// while the 500 Hz tone sounds. A tone only waits for the one before it, so the blanking
// waits for the 700 Hz tone to end; otherwise the text would go at once.
void Menu::wait_for_tone() {
  while (rt_.notes_queued() > 0) rt_.busy_wait(1, tone_wait_pass);
}

// The warning that a program needs colour, in colour 15 (the prompt's colour, still set).
void Menu::warn_colour_only() {
  for (int i = 0; i < warning_blinks; ++i) {
    wait_for_tone();
    rt_.locate(warning_row, 1);
    rt_.print_(std::string(warning_blank_length, ' '));
    rt_.sound(blank_tone_hz, warning_tone_ticks);
    rt_.sound(text_tone_hz, warning_tone_ticks);
    rt_.locate(warning_row, 1);
    rt_.print_(colour_warning);
  }
  wait_for_tone();
}

void Menu::run() {
  set_up_screen();
  read_list();
  for (;;) {
    show_prompt();
    for (;;) {
      const std::string choice = read_choice();
      if (choice.empty()) break;        // an empty answer shows the prompt anew
      if (choice == "0") rt_.end();     // 0 leaves the menu
      if (choice.size() > 2) continue;  // more than two characters: asks again
      const long n = std::lround(runtime::val(choice));
      if (n < 1) continue;
      if (n > count_) break;
      const int entry = static_cast<int>(n);
      if (colour_flag_[static_cast<std::size_t>(entry)] == 1 && rt_.monochrome_display()) {
        warn_colour_only();
      } else {
        start(entry);  // returns only when the start failed
      }
      break;  // after the warning: the prompt anew
    }
  }
}

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Menu menu(rt);
  menu.run();
}

}  // namespace spiele
