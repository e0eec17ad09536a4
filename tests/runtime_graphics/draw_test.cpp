// Drawing strings, checked by the pixels they leave.

#include "runtime/draw.h"

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "screen.h"

namespace {

using graphics_test::Graphics;
using graphics_test::Points;

TEST_F(Graphics, DrawingStartsAtTheCentre) {
  rt.draw("R2");
  EXPECT_EQ(lit(), (Points{{160, 100}, {161, 100}, {162, 100}}));
}

TEST_F(Graphics, TheEightMovesGoTheirWays) {
  struct Case {
    const char* commands;
    int x, y;  // where the move ends from (100, 100)
  };
  const Case cases[] = {{"U3", 100, 97},        {"D3", 100, 103},    {"L3", 97, 100},
                        {"R3", 103, 100},       {"E3", 103, 97},     {"F3", 103, 103},
                        {"G3", 97, 103},        {"H3", 97, 97},      {"u", 100, 99},
                        {"R", 101, 100},        {"S8R3", 106, 100},  {"S08R3", 106, 100},
                        {"S2R4", 102, 100},     {"M+2,-4", 102, 96}, {"S8M-1,1", 98, 102},
                        {"S8M110,90", 110, 90}, {"R-3", 97, 100}};
  for (const Case& c : cases) {
    rt.box_fill(0, 0, 319, 199, 0);
    rt.draw("S4C3BM100,100");
    rt.draw(c.commands);
    EXPECT_EQ(at(c.x, c.y), 3) << c.commands;
    EXPECT_EQ(at(100, 100), 3) << c.commands;
    rt.draw("BM0,0");  // leave the test point for the next case
    EXPECT_EQ(rt.point(c.x, c.y), 3);
  }
}

TEST_F(Graphics, PrefixesBlankAndReturn) {
  rt.draw("BM50,50 NU2 R2 BR2 R1");
  EXPECT_EQ(lit(), (Points{{50, 48}, {50, 49}, {50, 50}, {51, 50}, {52, 50}, {54, 50}, {55, 50}}));
}

TEST_F(Graphics, ColourAndScaleStayForLaterStrings) {
  rt.draw("C1S8BM10,10");
  rt.draw("R1");
  EXPECT_EQ(at(12, 10), 1);
  EXPECT_EQ(at(13, 10), 0);
  rt.line_to(20, 10);  // the last point is where the string ended
  EXPECT_EQ(at(13, 10), 3);
}

TEST_F(Graphics, AClosedOutlineFromAStringCanBeFilled) {
  rt.draw(
      "S8BM14,18M+2,-4R8M+1,-1U1M+1,+1M+2,-1M-1,1M+1,3M-1,1M-1,-2M-1,2D3L1U3M-1,1D2L1U2L3"
      "D2L1U2M-1,-1D3L1U5M-2,3U1");
  rt.paint(21, 14, 3);
  EXPECT_EQ(at(21, 14), 3);
  EXPECT_EQ(at(0, 0), 0);  // the fill stayed inside
  EXPECT_EQ(at(319, 199), 0);
}

TEST_F(Graphics, BadDrawingStringsDrawNothing) {
  const char* bad[] = {"X",   "BM10,10R5Q", "S0", "S256", "C4", "C",  "M10",  "M10,",
                       "M,5", "M+,5",       "R+", "S",    "T1", "P1", "R3 @", "A1"};
  for (const char* commands : bad) {
    try {
      rt.draw(commands);
      ADD_FAILURE() << "accepted: " << commands;
    } catch (const runtime::Error& e) {
      EXPECT_EQ(e.code(), runtime::ErrorCode::value_out_of_range) << commands;
      EXPECT_EQ(e.statement(), "draw");
    }
  }
  EXPECT_TRUE(lit().empty());
  rt.draw("R1");  // and the last point is still the centre
  EXPECT_EQ(lit(), (Points{{160, 100}, {161, 100}}));
}

TEST(DrawParse, HugeNumbersStayBounded) {
  const auto r = runtime::parse_draw("S255R99999999999999R99999999999999BM5,5", {});
  ASSERT_EQ(r.strokes.size(), 2u);
  EXPECT_EQ(r.state.last_x, 5);
}

}  // namespace
