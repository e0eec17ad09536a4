#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "frontends/printout/printer_text.h"

namespace {

std::string plain(std::string_view bytes) {
  printout::PrinterText text{false};
  std::string out;
  for (const char c : bytes) text.put(static_cast<std::uint8_t>(c), out);
  return out;
}

TEST(WebPrintout, JobsBecomePlainUtf8) {
  struct Case {
    std::string_view bytes, text;
  } const cases[] = {
      {"Summe\r\n", "Summe\n"},
      {"a\nb\r\n", "a\nb\n"},
      {"\x84\x94\x81\xE1\r\n", "\u00e4\u00f6\u00fc\u00df\n"},
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},
      {"\x0E"
       "AB\r\nC",
       "A B \nC"},  // double width to the line's end
      {"\x0E"
       "A\x14"
       "B",
       "A B"},         // or to code 20
      {"x\ry", "xy"},  // a lone CR: the carriage returns
      {"\x07\x1B"
       "E\x0C",
       "E\x0C"},  // bell and escape left out, form feed kept
  };
  for (const auto& c : cases) EXPECT_EQ(plain(c.bytes), c.text);
}

}  // namespace
