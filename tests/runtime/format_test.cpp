// The number forms: print form of integers and singles, the exponent form, formatted
// fields, text to number, and taking typed answers apart.

#include "runtime/format.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/answers.h"

namespace {

using runtime::format_integer;
using runtime::format_single;
using runtime::format_using;

TEST(PrintForm, IntegersHaveABlankOrMinusAndATrailingBlank) {
  EXPECT_EQ(format_integer(126), " 126 ");
  EXPECT_EQ(format_integer(0), " 0 ");
  EXPECT_EQ(format_integer(-3), "-3 ");
  EXPECT_EQ(format_integer(-32768), "-32768 ");
}

struct SingleCase {
  double value;
  const char* text;
};
// Test names show the case, not its bytes.
void PrintTo(const SingleCase& c, std::ostream* os) {
  *os << std::setprecision(10) << c.value << " as '" << c.text << "'";
}

class SingleForm : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SingleForm, PrintsSevenSignificantDigitsWithoutALeadingZero) {
  EXPECT_EQ(format_single(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SingleForm,
    ::testing::Values(SingleCase{72.4, " 72.4 "}, SingleCase{0.5, " .5 "},
                      SingleCase{-0.25, "-.25 "}, SingleCase{126.0, " 126 "},
                      SingleCase{0.0, " 0 "}, SingleCase{-0.0, " 0 "},
                      SingleCase{1.0 / 3.0, " .3333333 "}, SingleCase{2.0 / 3.0, " .6666667 "},
                      SingleCase{0.1f + 0.2f, " .3 "}, SingleCase{123456.7, " 123456.7 "},
                      SingleCase{9999999.0, " 9999999 "}, SingleCase{0.01, " .01 "},
                      SingleCase{0.015, " .015 "}, SingleCase{-12.5, "-12.5 "},
                      // Ten million and above, and below 0.01 in size: the exponent form.
                      SingleCase{12345678.0, " 1.234568E+07 "}, SingleCase{1e7, " 1E+07 "},
                      SingleCase{-2.5e8, "-2.5E+08 "}, SingleCase{0.005, " 5E-03 "},
                      SingleCase{-0.0012345, "-1.2345E-03 "}, SingleCase{1e-20, " 1E-20 "},
                      // Rounding to seven digits can carry into the exponent form.
                      SingleCase{9999999.6, " 1E+07 "},
                      // Beyond the single range the largest value stands in.
                      SingleCase{1e300, " 3.402823E+38 "}, SingleCase{-1e300, "-3.402823E+38 "}));

TEST(PrintForm, StrDropsTheTrailingBlank) {
  EXPECT_EQ(runtime::str(72.4), " 72.4");
  EXPECT_EQ(runtime::str(-3.0), "-3");
  EXPECT_EQ(runtime::str(7L), " 7");
  EXPECT_EQ(runtime::str(-7L), "-7");
}

struct UsingCase {
  const char* format;
  double value;
  const char* text;
};
void PrintTo(const UsingCase& c, std::ostream* os) {
  *os << std::setprecision(10) << c.value << " in '" << c.format << "' as '" << c.text << "'";
}

class Using : public ::testing::TestWithParam<UsingCase> {};

TEST_P(Using, RightAlignsAndRounds) {
  EXPECT_EQ(format_using(GetParam().format, GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Using,
    ::testing::Values(UsingCase{"#####.###", 0.13, "    0.130"},
                      UsingCase{"#####.##", 1234.567, " 1234.57"},
                      UsingCase{"#####.##", 0.0, "    0.00"},
                      UsingCase{"#####.##", -5.5, "   -5.50"}, UsingCase{"###", 2.5, "  3"},
                      UsingCase{"###", -2.5, " -3"}, UsingCase{"##.##", 0.125, " 0.13"},
                      UsingCase{"#####.##", 0.004, "    0.00"},
                      // No room for the 0 before the point: it is left out.
                      UsingCase{".##", 0.5, ".50"}, UsingCase{"#.##", -0.5, "-.50"},
                      // Too wide: printed in full with "%" in front.
                      UsingCase{"##.#", 123.45, "%123.5"}, UsingCase{"###", -1234.0, "%-1234"},
                      UsingCase{"#####.##", 99999.999, "%100000.00"},
                      // Text around the field stands as it is.
                      UsingCase{"DM ####.## pro Jahr", 12.3, "DM   12.30 pro Jahr"},
                      // A value rounded to zero loses its minus.
                      UsingCase{"##.#", -0.01, " 0.0"}));

struct ValCase {
  const char* text;
  double value;
};
void PrintTo(const ValCase& c, std::ostream* os) {
  *os << "'" << c.text << "' as " << c.value;
}

class Val : public ::testing::TestWithParam<ValCase> {};

TEST_P(Val, TakesTheNumberTheTextStartsWith) {
  EXPECT_DOUBLE_EQ(runtime::val(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, Val,
                         ::testing::Values(ValCase{"12", 12}, ValCase{"  -3.5", -3.5},
                                           ValCase{"+7", 7}, ValCase{".5", 0.5}, ValCase{"1.", 1},
                                           ValCase{"1e3", 1000}, ValCase{"2E-2x", 0.02},
                                           ValCase{"1e", 1}, ValCase{"1e+", 1},
                                           ValCase{"12abc", 12}, ValCase{"1 2", 1},
                                           ValCase{"abc", 0}, ValCase{"", 0}, ValCase{"-", 0},
                                           ValCase{".", 0}, ValCase{"0", 0}, ValCase{"3,5", 3}));

TEST(Val, StaysInTheSingleRange) {
  EXPECT_FLOAT_EQ(static_cast<float>(runtime::val("1e99999")), 3.4028235e38f);
  EXPECT_FLOAT_EQ(static_cast<float>(runtime::val("-1e400")), -3.4028235e38f);
}

TEST(ParseNumber, AcceptsExactlyOneNumberBetweenBlanks) {
  EXPECT_EQ(runtime::parse_number(" 42 "), 42.0);
  EXPECT_EQ(runtime::parse_number("-1.5e2"), -150.0);
  EXPECT_EQ(runtime::parse_number(".5"), 0.5);
  // The largest single and the print form of it still fit; what is too small is 0.
  EXPECT_EQ(runtime::parse_number("3.402823E+38"), 3.402823e38);
  EXPECT_EQ(runtime::parse_number("340282346638528859811704183484516925440"),
            static_cast<double>(std::numeric_limits<float>::max()));
  EXPECT_EQ(static_cast<float>(*runtime::parse_number("1e-50")), 0.0f);
  for (const char* bad : {"", " ", "abc", "1 2", "12a", "-", ".", "1e", "1,2", "--1",
                          // beyond the single range: 3.5E+38, 40 digits, and far beyond
                          "3.5e38", "-3.5E+38", "1000000000000000000000000000000000000000", "1e39",
                          "1d308", "1e99999"})
    EXPECT_FALSE(runtime::parse_number(bad).has_value()) << '"' << bad << '"';
}

TEST(NumericAnswer, SplitsAtCommasAndChecksTheCount) {
  using V = std::vector<double>;
  EXPECT_EQ(runtime::parse_numeric_answer("3", 1), V{3});
  EXPECT_EQ(runtime::parse_numeric_answer(" 1 , -2.5,3e1 ", 3), (V{1, -2.5, 30}));
  EXPECT_EQ(runtime::parse_numeric_answer("", 2), (V{0, 0}));
  EXPECT_EQ(runtime::parse_numeric_answer("   ", 1), V{0});
  EXPECT_EQ(runtime::parse_numeric_answer("1,,3", 3), (V{1, 0, 3}));
  EXPECT_FALSE(runtime::parse_numeric_answer("1,2", 1));   // too many
  EXPECT_FALSE(runtime::parse_numeric_answer("1", 2));     // too few
  EXPECT_FALSE(runtime::parse_numeric_answer("zehn", 1));  // no number
  EXPECT_FALSE(runtime::parse_numeric_answer("12 Jahre", 1));
}

TEST(TextAnswer, LosesOuterBlanksUnlessQuoted) {
  EXPECT_EQ(runtime::parse_text_answer("  Hans Meier  "), "Hans Meier");
  EXPECT_EQ(runtime::parse_text_answer("\"  Hans \""), "  Hans ");
  EXPECT_EQ(runtime::parse_text_answer("Meier, Hans"), "Meier, Hans");
  EXPECT_EQ(runtime::parse_text_answer(""), "");
}

}  // namespace
