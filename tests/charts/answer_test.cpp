// The segment answer "value,name" and the placing of texts on the 40 columns.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "calculators/charts/charts.h"

namespace {

struct Case {
  const char* answer;
  bool accepted;
  float value;
  const char* name;
};

TEST(SegmentAnswer, TakesANumberAndANameOrAsksAgain) {
  const Case cases[] = {
      {"3,Miete", true, 3.0f, "Miete"},
      {"  12.5 ,  Auto  ", true, 12.5f, "Auto"},
      {"0,Nichts", true, 0.0f, "Nichts"},
      {",leer", true, 0.0f, "leer"},
      {"", true, 0.0f, ""},
      {"7,", true, 7.0f, ""},
      {"5,\"Brot, Butter\"", true, 5.0f, "Brot, Butter"},
      {"4", false, 0, ""},            // no name
      {"zwei,Wasser", false, 0, ""},  // no number
      {"1,a,b", false, 0, ""},        // one value too many
      {"5,\"a\" b", false, 0, ""},
      {"-2,Schulden", false, 0, ""},  // negative values are asked again
  };
  for (const Case& c : cases) {
    const std::optional<charts::SegmentAnswer> got = charts::parse_segment_answer(c.answer);
    ASSERT_EQ(got.has_value(), c.accepted) << c.answer;
    if (!got) continue;
    EXPECT_FLOAT_EQ(got->value, c.value) << c.answer;
    EXPECT_EQ(got->name, c.name) << c.answer;
  }
}

TEST(FitColumn, MovesATextInsideTheFortyColumns) {
  EXPECT_EQ(charts::fit_column(15, 10), 15);
  EXPECT_EQ(charts::fit_column(0, 40), 1);  // a 40-character title
  EXPECT_EQ(charts::fit_column(-3, 5), 1);
  EXPECT_EQ(charts::fit_column(36, 5), 36);  // ends in column 40
  EXPECT_EQ(charts::fit_column(37, 5), 36);
}

}  // namespace
