/*
 * Draws the time in large digits and keeps it current until a key is pressed. After setting up the
 * screen, shapes and colours once, a loop polls for a time text that differs from the one on
 * screen, repaints just the places that changed and then remembers the new text.
 */
#include "uhr/uhr.h"

#include <array>
#include <string>

#include "runtime/runtime.h"
#include "uhr/glyphs.h"

namespace uhr {

namespace {

constexpr int first_glyph_row = 4;  // line 1 of a digit stands on row 4
constexpr int colon_colour = 31;    // blinking bright white
constexpr int colon_background = 4;
constexpr unsigned char colon_block = 219;
// Row and column pairs; columns 25 and 53 lie in the gaps between digit pairs (22 to 27 and 51 to
// 56), so no digit overwrites them.
constexpr std::array<std::array<int, 2>, 4> colon_cells = {{{9, 25}, {9, 53}, {14, 25}, {14, 53}}};

class Clock {
 public:
  explicit Clock(runtime::Runtime& rt) : rt_(rt) {}

  void run() {
    rt_.randomize(rt_.seconds_of_day() % 60);
    rt_.cls();
    read_tables();
    // Blanks differ from every digit, so the first pass draws all six, while the colons already
    // match.
    shown_time_ = "  :  :  ";
    // Comes before the digits' colour is chosen, as both set the current colour.
    draw_colons();
    choose_colour();
    for (;;) {
      const std::string now = wait_for_new_time();
      draw_changed_digits(now);
      shown_time_ = now;
    }
  }

 private:
  void read_tables() {
    digit_column_ = digit_column_table;
    for (std::size_t d = 0; d < digit_glyph_.size(); ++d)
      for (std::size_t line = 0; line < glyph_lines; ++line) {
        std::string text(digit_glyph_table[d][line]);
        for (char& c : text)
          if (c == glyph_stroke) c = static_cast<char>(stroke_char);
        digit_glyph_[d][line] = text;
      }
  }

  void draw_colons() {
    rt_.color(colon_colour, colon_background);
    for (const auto& cell : colon_cells) {
      rt_.locate(cell[0], cell[1]);
      rt_.print_(std::string(1, static_cast<char>(colon_block)));
    }
  }

  // With rnd() from 0 to below 1 this gives 1 to 7: 0.5 becomes 3 + 1 = 4.
  void choose_colour() { rt_.color(static_cast<int>(rt_.rnd() * 7) + 1, 0); }

  // Polls the keyboard until the time text changes; any key returns to the menu.
  std::string wait_for_new_time() {
    for (;;) {
      if (!rt_.inkey().empty()) rt_.run("SPIELE");
      std::string now = rt_.time_string();
      if (now != shown_time_) return now;
    }
  }

  void draw_changed_digits(const std::string& now) {
    for (int position = 8; position >= 1; --position) {
      const auto i = static_cast<std::size_t>(position - 1);
      // Also keeps the colons out of the lookup below, where ':' - '0' would be 10, past the last
      // digit.
      if (now[i] == shown_time_[i]) continue;
      const auto digit = static_cast<std::size_t>(now[i] - '0');
      for (int line = 1; line <= glyph_lines; ++line) {
        rt_.locate(line + first_glyph_row - 1, digit_column_[i]);
        rt_.print_(digit_glyph_[digit][static_cast<std::size_t>(line - 1)]);
      }
    }
  }

  runtime::Runtime& rt_;
  std::array<int, 8> digit_column_{};
  std::array<std::array<std::string, glyph_lines>, 10> digit_glyph_{};
  std::string shown_time_;
};

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Clock clock(rt);
  clock.run();
}

}  // namespace uhr
