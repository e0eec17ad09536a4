// Input with echo: prompts, editing keys, re-asks of numeric questions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fixture.h"

namespace {

using runtime_test::Text;

class Input : public Text {};

TEST_F(Input, LineInputTakesTheWholeLineWithoutAQuestionMark) {
  keys().type("a, b ,c\r");
  rt.locate(5, 1);
  EXPECT_EQ(rt.input_line("Ihr Name bitte..."), "a, b ,c");
  EXPECT_EQ(row_text(5), "Ihr Name bitte...a, b ,c");
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
}

TEST_F(Input, TextQuestionsShowTheQuestionMarkAndTrimTheAnswer) {
  keys().type("  Hans  \r");
  rt.locate(1, 1);
  EXPECT_EQ(rt.input_text("Name"), "Hans");
  EXPECT_EQ(row_text(1), "Name?   Hans");
  keys().type("x\r");
  EXPECT_EQ(rt.input_text("Ohne ", false), "x");
  EXPECT_EQ(row_text(2), "Ohne x");
}

TEST_F(Input, BackspaceDeletesAndEscClearsTheLine) {
  keys().type("abc\b\bX\x1bnew\bw\r");
  rt.locate(3, 10);
  EXPECT_EQ(rt.input_line(), "new");
  EXPECT_EQ(row_text(3), std::string(9, ' ') + "new");
}

TEST_F(Input, TheEchoIsInTheCurrentColour) {
  rt.color(15, 0);
  keys().type("12\r");
  rt.locate(22, 51);
  rt.input_line();
  EXPECT_EQ(attr(22, 51), 0x0F);
  EXPECT_EQ(attr(22, 52), 0x0F);
}

TEST_F(Input, KeysWithoutACharacterAreNotTyped) {
  keys().key(pc::scan::up);
  keys().key(pc::scan::f1);
  keys().type("ok\r");
  EXPECT_EQ(rt.input_line(), "ok");
}

TEST_F(Input, AtMost255Characters) {
  keys().type(std::string(300, 'z') + "\r");
  EXPECT_EQ(rt.input_line(), std::string(255, 'z'));
}

TEST_F(Input, BackspaceFindsItsCharacterAfterTheEchoScrolled) {
  rt.locate(24, 75);
  keys().type("abcdefgh\b\b\b\r");
  EXPECT_EQ(rt.input_line(), "abcde");
  EXPECT_EQ(row_text(23), std::string(74, ' ') + "abcde");
  EXPECT_EQ(row_text(24), "");
}

TEST_F(Input, ANumericQuestionIsAskedAgainUntilTheAnswerFits) {
  keys().type("zehn\r1,2\r\r");
  rt.locate(1, 1);
  EXPECT_EQ(rt.input_number("Alter"), 0.0f);  // the third answer is empty: 0
  EXPECT_EQ(row_text(1), "Alter? zehn");
  EXPECT_EQ(row_text(2), "?Eingabe wiederholen");
  EXPECT_EQ(row_text(3), "Alter? 1,2");
  EXPECT_EQ(row_text(4), "?Eingabe wiederholen");
  EXPECT_EQ(row_text(5), "Alter?");
}

TEST_F(Input, ANumberBeyondTheSingleRangeIsAskedAgain) {
  keys().type("1,1,1e39\r1,1,3.5E+38\r1,1,-1e40\r2,3,1985\r");
  rt.locate(1, 1);
  EXPECT_EQ(rt.input_numbers("DATUM", 3), (std::vector<float>{2, 3, 1985}));
  for (int row : {2, 4, 6}) EXPECT_EQ(row_text(row), "?Eingabe wiederholen") << row;
  EXPECT_EQ(row_text(7), "DATUM? 2,3,1985");
}

TEST_F(Input, AnOverflowIsToldOnceOnALineOfItsOwnAtTheNextStatement) {
  rt.locate(1, 1);
  rt.print_("Summe");
  EXPECT_EQ(rt.single(3e38 * 2), std::numeric_limits<float>::max());
  EXPECT_EQ(rt.single(-1e300), -std::numeric_limits<float>::max());
  rt.print("=", 1);
  rt.print("weiter");
  EXPECT_EQ(row_text(1), "Summe");
  EXPECT_EQ(row_text(2),
            "\x9A"
            "berlauf");  // code page 437
  EXPECT_EQ(row_text(3), "= 1");
  EXPECT_EQ(row_text(4), "weiter");
  EXPECT_EQ(rt.single(1.5), 1.5f);  // within the range nothing is told
  rt.print("x");
  EXPECT_EQ(row_text(5), "x");
  EXPECT_THROW(rt.single(std::nan("")), runtime::Error);
}

TEST_F(Input, SeveralNumbersInOneAnswer) {
  keys().type("3\r3, 4.5\r");
  const std::vector<float> v = rt.input_numbers("Werte", 2);
  EXPECT_EQ(v, (std::vector<float>{3.0f, 4.5f}));
  EXPECT_EQ(row_text(2), "?Eingabe wiederholen");
}

TEST_F(Input, TheCursorShowsDuringInputAndIsHiddenAgainAfterwards) {
  rt.cursor(false);
  keys().type("\r");
  rt.input_line();
  EXPECT_FALSE(machine().video().cursor_visible());
}

}  // namespace
