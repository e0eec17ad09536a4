// Taking apart the answer "value,name" as the input service takes apart its answers.

#include <limits>

#include "calculators/charts/charts.h"
#include "runtime/answers.h"
#include "runtime/format.h"

namespace charts {

namespace {

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::optional<SegmentAnswer> parse_segment_answer(std::string_view answer) {
  SegmentAnswer out;
  if (blank(answer)) return out;
  const std::size_t comma = answer.find(',');
  if (comma == std::string_view::npos) return std::nullopt;  // the name is missing
  const std::string_view number = answer.substr(0, comma);
  const std::string_view name = answer.substr(comma + 1);
  if (!blank(number)) {
    const std::optional<double> value = runtime::parse_number(number);
    // Values are single precision; negative ones have no slice.
    if (!value || !(*value >= 0 && *value <= std::numeric_limits<float>::max())) {
      return std::nullopt;
    }
    out.value = static_cast<float>(*value);
  }
  // A quoted name may hold commas; anything behind its closing quote but blanks is too much.
  const std::size_t first = name.find_first_not_of(" \t");
  if (first != std::string_view::npos && name[first] == '"') {
    const std::size_t close = name.find('"', first + 1);
    if (close != std::string_view::npos && !blank(name.substr(close + 1))) return std::nullopt;
  } else if (name.find(',') != std::string_view::npos) {
    return std::nullopt;
  }
  out.name = runtime::parse_text_answer(name);
  return out;
}

}  // namespace charts
