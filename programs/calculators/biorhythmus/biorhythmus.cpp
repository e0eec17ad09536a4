// The biorhythm chart: a short dialogue on the screen, then the heading and one printer line
// a day with the letters of the three cycles placed by their sines.

#include "calculators/biorhythmus/biorhythmus.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "calculators/biorhythmus/calendar.h"
#include "runtime/runtime.h"

namespace biorhythmus {

namespace {

using runtime::spc;
using runtime::tab;

constexpr std::string_view redo_text = "?Eingabe wiederholen";
// The factor yields hundredths so that floor can cut the age to two decimals before the division
// by 100.
constexpr float years_per_day = 0.2737851f;  // 100 / 365.25: the age in hundredths of years
constexpr int first_chart_column = 19;
// Exclusive bound: the last column that can carry a letter is 75.
constexpr int last_chart_column = 76;

// The printer's control code for double-width printing to the end of the line.
constexpr char double_width_on = '\x0E';

// The three stages run in a fixed order, since the heading and the chart lines read the fields
// that the dialogue fills.
class Chart {
 public:
  explicit Chart(runtime::Runtime& rt) : rt_(rt) {}

  [[noreturn]] void run() {
    dialogue();
    print_heading();
    print_chart_lines();
    rt_.end();
  }

 private:
  // --- The dialogue on the screen ------------------------------------------------------

  void dialogue() {
    rt_.cls();
    rt_.print(tab(35), "BIORHYTHMUS");
    rt_.print(tab(23), std::string(32, '+'));
    rt_.print();
    start_ = ask_date("STARTDATUM  TAG, MONAT, JAHR ");
    // The number is needed only for the difference below; the date itself stays in start_ for the
    // heading and the first chart line.
    const float start_number = day_number(start_);

    rt_.print();
    birth_ = ask_date("GEBURTSDATUM  TAG, MONAT, JAHR ");
    const float birth_number = day_number(birth_);
    // Kept as an index: it picks the weekday name in the heading and is the base for the weekday
    // of the first chart line.
    birth_weekday_ = weekday_index(birth_number);
    // The age in days on the start date, not today; fabs drops the sign of the difference.
    days_lived_ = std::fabs(birth_number - start_number);

    rt_.print();
    name_ = rt_.input_line("NAME ? ");
    rt_.print();
    rt_.print();
    days_ = rt_.input_number("ZEITRAUM IN TAGEN ");
    rt_.print();
    rt_.print();
    // The answer is thrown away; the prompt only holds the program until the paper is set.
    rt_.input_text("PAPIER RICHTEN !  <RETURN>");
    rt_.cls();
  }

  // Day, month and year in one answer; a year below 100 is of the 1900s. What is no date
  // of the calendar (month 13, day 0, 31 April) is asked again.
  Date ask_date(std::string_view prompt) {
    for (;;) {
      // Three values are asked for because the next line reads indexes 0 to 2 without checking the
      // size.
      const std::vector<float> answer = rt_.input_numbers(prompt, 3);
      // The year is completed before the check, so a two-digit year is tested as the full year it
      // stands for.
      const Date date{answer[0], answer[1], full_year(answer[2])};
      if (is_calendar_date(date)) return date;
      rt_.print(redo_text);
    }
  }

  // --- The heading on the printer --------------------------------------------------------

  void print_heading() {
    rt_.lprint(spc(33), "***************");
    rt_.lprint(spc(33), "* BIORHYTHMUS *");
    rt_.lprint(spc(33), "***************");
    rt_.lprint();
    rt_.lprint("GRAPHISCHE SYMBOLE");
    rt_.lprint();
    rt_.lprint("X  --MITTELLINIE");
    rt_.lprint("K  --KÖRPERLICHER ZUSTAND, AUSDAUER, ENERGIE (23 TAGE)");
    rt_.lprint("E  --EMOTIONELLER, SEELISCER ZUSTAND, EMPFINDSAMKEIT, INTUITION (28 TAGE)");
    rt_.lprint("G  --GEISTIGER ZUSTAND, URTEILSFÄHIGKEIT (33 TAGE)");
    rt_.lprint();
    rt_.lprint("IHR GEBURTSTAG WAR DER ", birth_.day, long_month(birth_.month), birth_.year);
    // Cut, not rounded: 10000 days give 2737.851, then 2737, then 27.37 years.
    const float years = std::floor(days_lived_ * years_per_day) / 100.0f;
    rt_.lprint("IHR GEBURTSTAG WAR EIN ", long_weekday[static_cast<std::size_t>(birth_weekday_)],
               " VOR", days_lived_, " TAGEN (", years, "JAHREN )!");
    rt_.lprint();
    rt_.lprint("HIER DARGESTELLT SIND DIE BIORHYTHMISCHEN ZYKLEN FÜR: ");
    rt_.lprint();
    // The control code sits directly before the name, after the tab, so the indent is printed at
    // normal width and only the name is doubled.
    rt_.lprint(tab(26), std::string(1, double_width_on) + name_);
    rt_.lprint();
    const Date end = end_date(start_, days_);
    rt_.lprint("BEGINNEND MIT DEM ", start_.day, long_month(start_.month), start_.year);
    rt_.lprint("UND ENDEND MIT DEM ", end.day, long_month(end.month), end.year);
    rt_.lprint();
    rt_.lprint();
    rt_.lprint(tab(7), "DATUM", tab(24), "ERHOLUNGS-", tab(45), "KRITISCHE", tab(67), "DYNAMISCHE");
    rt_.lprint(tab(26), "PHASE", tab(47), "PHASE", tab(69), "PHASE");
    rt_.lprint();
  }

  // --- One printer line a day ------------------------------------------------------------

  void print_chart_lines() {
    float t = days_lived_;
    // The days lived move the birth weekday on: index 3 and 10000 days give 10003, which is
    // divisible by 7, so the index is 0.
    int weekday =
        static_cast<int>(std::fmod(static_cast<double>(days_lived_) + birth_weekday_, 7.0));
    Date date = start_;
    // A fraction of a day is dropped, so 30.7 gives 30 lines; 0 or less gives none. Count and
    // counter stay double, which avoids converting a huge answer to int.
    const double count = std::floor(static_cast<double>(days_));
    for (double line = 1; line <= count; ++line) {
      // The first line shows the start date itself. After that date, weekday and t must advance
      // together, or the letters would no longer belong to the printed day.
      if (line > 1) {
        date = next_day(date);
        weekday = weekday == 6 ? 0 : weekday + 1;
        t += 1.0f;
      }
      // Only day and month are compared, so someone born on 29 February is greeted only when the
      // chart reaches a 29 February.
      if (date.day == birth_.day && date.month == birth_.month) {
        rt_.lprint(tab(23), "** HERZLICHEN GLÜCKWUNSCH ZUM", std::fabs(date.year - birth_.year),
                   "GEBURTSTAG **");
      }
      print_chart_line(date, weekday, t);
    }
  }

  void print_chart_line(const Date& date, int weekday, float t) {
    rt_.lprint_(short_weekday[static_cast<std::size_t>(weekday)]);
    // The extra blank keeps the month in the same column for one-digit and two-digit days.
    if (date.day < 10.0f) rt_.lprint_(" ");
    rt_.lprint_("  ", date.day, short_month(date.month), tab(13), date.year);
    // All three columns are worked out first, because the printer line is built strictly from left
    // to right.
    const int physical = cycle_column(t, physical_period);
    const int emotional = cycle_column(t, emotional_period);
    const int mental = cycle_column(t, mental_period);
    for (int column = first_chart_column; column < last_chart_column; ++column) {
      std::string_view letter;
      // A column carries one letter at most. Where cycles meet, K wins over E and E over G, and
      // any of them replaces the X of the middle line.
      if (column == physical) {
        letter = "K";
      } else if (column == emotional) {
        letter = "E";
      } else if (column == mental) {
        letter = "G";
      } else if (column == middle_column) {
        letter = "X";
      }
      // Columns without a letter print nothing; the next tab fills the gap.
      if (!letter.empty()) rt_.lprint_(tab(column), letter);
    }
    rt_.lprint();
  }

  runtime::Runtime& rt_;
  Date start_;
  Date birth_;
  int birth_weekday_ = 0;
  float days_lived_ = 0.0f;
  std::string name_;
  float days_ = 0.0f;
};

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  // Chart keeps a reference to rt, so rt must be created first and outlive it.
  Chart chart(rt);
  chart.run();
}

}  // namespace biorhythmus
