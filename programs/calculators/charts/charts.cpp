// The pie-chart drawer on the four-colour graphics screen. The user types a title, the
// number of segments and a value and a name for each; every segment becomes a slice of
// its own, pushed out a little from the centre, filled with a colour of the palette in
// turn and labelled with its name outside the pie.

#include "calculators/charts/charts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"

namespace charts {

namespace {

// How long the final question waits between two looks at the keyboard.
constexpr pc::Ticks key_poll_pass = pc::ticks_from_ms(5);

constexpr std::string_view refusal_lines[] = {
    "SIE BENUTZEN NICHT DEN COLOR/GRAPHICS MONITOR ADAPTER!",
    "DIESES PROGRAMM BENÖTIGT COLOR-BILDSCHIRM UND ADAPTER.",
    "TASTE DRÜCKEN, UM FORTZUFAHREN",
};
constexpr std::string_view title_prompt = "Titel des Charts ";
constexpr std::string_view count_prompt = "Wieviele Segmente ";
constexpr std::string_view segment_prompt = "Numerische Groesse,Name";
constexpr std::string_view redo_text = "?Eingabe wiederholen";
constexpr std::string_view again_question = "Ein weiteres Chart ? (J / N)";

// The pie's geometry.
constexpr double pie_x = 160;
constexpr double pie_y = 100;
constexpr int slice_radius = 44;
constexpr int outer_distance = 50;
constexpr double slice_offset = outer_distance - slice_radius;  // 6 pixels out
constexpr double aspect = 0.8333333;
constexpr double label_distance = slice_radius + 16;
constexpr double fill_share = 0.8;
constexpr double full_turn = 2 * 3.1415926;
constexpr double closing_angle = 0.001;
constexpr int border_colour = 1;

// A slice too thin to hold its fill point safely between its two radii keeps only its
// outline: a fill that started beside it would flood the whole screen. The fill point must
// lie at least this many pixels from each radius (the vertical squeeze counted).
constexpr double min_fill_clearance = 2.0;

constexpr int title_row = 2;
constexpr int box_top = 7;
constexpr int box_bottom = 16;
constexpr int question_row = 23;

struct Segment {
  float value = 0;
  std::string name;
};

// BASIC's CINT: to the nearest whole number.
int cint(double v) {
  return static_cast<int>(std::lround(v));
}

// What fits on a line of the 40-column screen.
std::string fit_text(std::string text) {
  if (text.size() > static_cast<std::size_t>(screen_columns)) text.resize(screen_columns);
  return text;
}

int length_of(const std::string& text) {
  return static_cast<int>(text.size());
}

class Charts {
 public:
  explicit Charts(runtime::Runtime& rt) : rt_(rt) {}
  [[noreturn]] void run();

 private:
  [[noreturn]] void refuse();
  void set_up_screen();
  void ask();
  int ask_segment_count();
  bool ask_segments(int n);
  void draw_title();
  void draw_slices();
  void draw_slice(int i, float& angle);
  bool fill_fits(double p, double a);
  void ask_again();
  void redo();

  runtime::Runtime& rt_;
  std::string title_;
  std::vector<Segment> segments_;
};

// On a monochrome adapter: the refusal, a key, and back to the menu.
void Charts::refuse() {
  rt_.width(80);
  rt_.cls();
  rt_.locate(3, 1);
  for (const std::string_view line : refusal_lines) rt_.print(line);
  rt_.wait_key();
  rt_.run("SPIELE");
}

// A cleared 40-column text screen, white on black, without the key line.
void Charts::set_up_screen() {
  rt_.clear_keys();
  rt_.key_line(false);
  rt_.screen_text(true);
  rt_.color(15, 0);
  rt_.border(0);
  rt_.width(40);
  rt_.cls();
}

void Charts::redo() {
  rt_.print(redo_text);
}

// The number of segments is a whole number from 1 to 100; anything else is asked again.
int Charts::ask_segment_count() {
  for (;;) {
    // Rounded as cint rounds, but checked before it becomes an int, so that a huge answer
    // is not wrapped into the range.
    const double n = std::round(static_cast<double>(rt_.input_number(count_prompt)));
    if (n >= 1 && n <= max_segments) return static_cast<int>(n);
    redo();
  }
}

// n values and names; false when their sum is 0 (or too big to hold), so that all are
// asked again. Every value becomes its share of the sum.
bool Charts::ask_segments(int n) {
  segments_.assign(static_cast<std::size_t>(n), Segment{});
  double sum = 0;
  for (Segment& s : segments_) {
    for (;;) {
      const std::string line = rt_.input_line(std::string(segment_prompt) + "? ");
      if (const std::optional<SegmentAnswer> answer = parse_segment_answer(line)) {
        s.value = answer->value;
        s.name = fit_text(answer->name);
        break;
      }
      redo();
    }
    sum += s.value;
  }
  const auto total = static_cast<float>(sum);
  if (!(total > 0) || !std::isfinite(total)) return false;
  for (Segment& s : segments_) s.value /= total;
  return true;
}

// The chart's title and segments, asked for in turn.
void Charts::ask() {
  title_ = fit_text(rt_.input_text(title_prompt));
  const int n = ask_segment_count();
  while (!ask_segments(n)) redo();
}

// The title centred on row 2 in a box; a title that would not fit
// where its centre puts it is moved inside the screen, and its box with it.
void Charts::draw_title() {
  rt_.cls();
  const int length = length_of(title_);
  const int wanted = cint(20 - length / 2.0);
  const int column = fit_column(wanted, length);
  rt_.locate(title_row, column);
  rt_.print_(title_);
  const int shift = (column - wanted) * 8;
  const int x1 = std::max(0, cint((19.5 - length / 2.0) * 8 - 8) + shift);
  const int x2 = std::min(319, cint(length * 4 + 156) + shift);
  // A title as wide as the screen leaves no room for the box's sides beside it.
  const int text_left = (column - 1) * 8;
  const int text_right = text_left + 8 * length - 1;
  rt_.line(x1, box_top, x2, box_top, 3);
  rt_.line(x1, box_bottom, x2, box_bottom, 3);
  if (x1 < text_left) rt_.line(x1, box_top, x1, box_bottom, 3);
  if (x2 > text_right) rt_.line(x2, box_top, x2, box_bottom, 3);
}

// Whether the fill point at 0.8 of the radius along the middle direction lies clear of
// both radii of the slice from angle p to a.
bool Charts::fill_fits(double p, double a) {
  const double half = (a - p) / 2;
  const double across = half >= std::numbers::pi / 2 ? 1.0 : std::sin(half);
  return slice_radius * fill_share * aspect * across >= min_fill_clearance;
}

// Segment i: the slice from the running angle on.
void Charts::draw_slice(int i, float& angle) {
  const Segment& s = segments_[static_cast<std::size_t>(i - 1)];
  const float p = angle;
  angle = static_cast<float>(angle + static_cast<double>(s.value) * full_turn);
  const float a = angle;
  const float m = (p + a) / 2;
  const auto x = static_cast<float>(slice_offset * std::cos(m) + pie_x);
  const auto y = static_cast<float>(pie_y - slice_offset * std::sin(m));
  // Negative angles draw the radii too, so the outline is closed.
  rt_.circle(cint(x), cint(y), slice_radius, border_colour, -static_cast<double>(p) - closing_angle,
             -static_cast<double>(a), aspect);
  if (fill_fits(p, a)) {
    rt_.paint(cint(x + std::cos(m) * slice_radius * fill_share),
              cint(y - std::sin(m) * slice_radius * fill_share), i % 4, border_colour);
  }
  // The label stands centred on its point outside the pie, moved inside the screen.
  const int length = length_of(s.name);
  const double lx = x - 4.0 * length + label_distance * std::cos(m);
  const double ly = y - label_distance * std::sin(m);
  const int row = std::clamp(cint(ly) / 8 + 1, 1, question_row - 1);
  const int column = fit_column(cint(lx) / 8 + 1, length);
  rt_.locate(row, column);
  rt_.print_(s.name);
  const int ux = (column - 1) * 8;
  const int uy = (row - 1) * 8 + 8;
  rt_.line(ux, uy, ux + 8 * length, uy, border_colour);
}

void Charts::draw_slices() {
  float angle = 0;
  for (int i = 1; i <= static_cast<int>(segments_.size()); ++i) draw_slice(i, angle);
}

// J or j draws the next chart, N or n leaves for the menu.
void Charts::ask_again() {
  for (;;) {
    rt_.locate(question_row, 1);
    rt_.print_(again_question);
    std::string key;
    while ((key = rt_.inkey()).empty()) rt_.busy_wait(1, key_poll_pass);
    if (key == "n" || key == "N") rt_.run("SPIELE");
    if (key == "j" || key == "J") return;
  }
}

void Charts::run() {
  if (rt_.monochrome_display()) refuse();
  set_up_screen();
  for (;;) {
    rt_.cls();
    rt_.screen_graphics();
    rt_.color_graphics(8, 0);
    ask();
    draw_title();
    draw_slices();
    ask_again();
  }
}

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Charts charts(rt);
  charts.run();
}

}  // namespace charts
