#pragma once
// The pie-chart drawer: a title, up to 100 segments of value and name, one slice each.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/program.h"

namespace charts {

void run(pc::Machine& machine);

inline constexpr int max_segments = 100;
inline constexpr int screen_columns = 40;

// One answer to "Numerische Groesse,Name": a number, a comma and a name.
struct SegmentAnswer {
  float value = 0;
  std::string name;
};

// nullopt when the answer has to be given again: the number is no number, the comma is
// missing or a second one follows the name, or the value is negative or not finite.
// An empty answer is the value 0 with an empty name.
std::optional<SegmentAnswer> parse_segment_answer(std::string_view answer);

// The column, from 1, at which a text of `length` characters wanted at `column` stands
// whole on the screen (`length` at most 40).
constexpr int fit_column(int column, int length) {
  const int last_start = screen_columns - length + 1;
  if (column > last_start) column = last_start;
  if (column < 1) column = 1;
  return column;
}

}  // namespace charts
