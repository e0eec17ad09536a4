#pragma once
// A print job laid out on A4 sheets as the dot-matrix printer puts it there: each character
// that leaves ink, at its line and column, single or double width. The page draws the dots.

#include <cstdint>
#include <string_view>
#include <vector>

#include "frontends/printout/paper.h"

namespace web {

// 80 columns at about 11 characters an inch, six lines an inch inside half-inch margins.
inline constexpr int print_columns = printout::Paper::columns;
inline constexpr int print_lines_per_page = printout::Paper::lines_per_page;

struct Strike {
  int page = 0, line = 0, column = 0;
  std::uint8_t code = 0;
  int width = 1;  // 2: double width
};

struct PrintLayout {
  int pages = 0;
  std::vector<Strike> strikes;
};

// The printer's byte stream: CR, LF, form feed, backspace, tab, double width on (14) and
// off (20, or the line's end); other control bytes leave nothing.
PrintLayout lay_out_print_job(std::string_view bytes);

}  // namespace web
