#include "frontends/web/print_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each strike as "page:line:column:char:width".
std::vector<std::string> strikes(const web::PrintLayout& layout) {
  std::vector<std::string> out;
  for (const auto& s : layout.strikes)
    out.push_back(std::to_string(s.page) + ":" + std::to_string(s.line) + ":" +
                  std::to_string(s.column) + ":" + static_cast<char>(s.code) + ":" +
                  std::to_string(s.width));
  return out;
}

TEST(WebPrintLayout, HeadMovesAsThePrinterDoes) {
  struct Case {
    std::string bytes;
    int pages;
    std::vector<std::string> strikes;
  } const cases[] = {
      {"AB\r\nC", 1, {"0:0:0:A:1", "0:0:1:B:1", "0:1:0:C:1"}},
      {"A B", 1, {"0:0:0:A:1", "0:0:2:B:1"}},  // a blank leaves no ink
      {"\x0E"
       "AB\r\nC",
       1,
       {"0:0:0:A:2", "0:0:2:B:2", "0:1:0:C:1"}},  // double width to the line's end
      {"\x0E"
       "A\x14"
       "B",
       1,
       {"0:0:0:A:2", "0:0:2:B:1"}},
      {"AB\bC", 1, {"0:0:0:A:1", "0:0:1:B:1", "0:0:1:C:1"}},  // backspace overstrikes
      {"A\tB", 1, {"0:0:0:A:1", "0:0:8:B:1"}},
      {"A\x0C"
       "B\x0C",
       2,
       {"0:0:0:A:1", "1:0:0:B:1"}},
      {"\x0C\x0C", 0, {}},  // form feeds on a clean sheet eject nothing
      {"\x07\x1B"
       "E",
       1,
       {"0:0:0:E:1"}},  // other controls leave nothing
  };
  for (const auto& c : cases) {
    const auto layout = web::lay_out_print_job(c.bytes);
    EXPECT_EQ(layout.pages, c.pages) << c.bytes;
    EXPECT_EQ(strikes(layout), c.strikes) << c.bytes;
  }
}

TEST(WebPrintLayout, FullLinesAndSheetsGoOn) {
  // 41 double-width characters: 40 fill the line, the 41st starts the next one, still wide.
  const auto wide = web::lay_out_print_job("\x0E" + std::string(41, 'W'));
  ASSERT_EQ(wide.strikes.size(), 41u);
  EXPECT_EQ(wide.strikes[39].column, 78);
  EXPECT_EQ(wide.strikes[40].line, 1);
  EXPECT_EQ(wide.strikes[40].column, 0);
  EXPECT_EQ(wide.strikes[40].width, 2);

  // A line past the sheet's last one goes onto a new sheet.
  std::string lines;
  for (int i = 0; i <= web::print_lines_per_page; ++i) lines += "X\r\n";
  const auto long_job = web::lay_out_print_job(lines);
  EXPECT_EQ(long_job.pages, 2);
  EXPECT_EQ(long_job.strikes.back().page, 1);
  EXPECT_EQ(long_job.strikes.back().line, 0);
}

}  // namespace
