// The graphics services: mode, palette, points, lines, boxes, circles, fills, get and put.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "runtime/errors.h"
#include "screen.h"

namespace {

using graphics_test::Graphics;
using graphics_test::Points;
using runtime::PutMode;

constexpr double pi = std::numbers::pi;

template <class F>
void expect_out_of_range(F&& call, const char* statement) {
  try {
    call();
    ADD_FAILURE() << "no error from " << statement;
  } catch (const runtime::Error& e) {
    EXPECT_EQ(e.code(), runtime::ErrorCode::value_out_of_range);
    EXPECT_EQ(e.statement(), statement);
  }
}

TEST_F(Graphics, ModeFourClearedOnBlackWithPaletteAndBackground) {
  EXPECT_EQ(machine.video().mode(), pc::mode_graphics320);
  EXPECT_EQ(count(0), 320 * 200);
  rt.color_graphics(8, 0);
  EXPECT_EQ(machine.video().background(), 8);
  EXPECT_EQ(machine.video().palette(), 0);
  rt.color_graphics(1, 1);
  EXPECT_EQ(machine.video().background(), 1);
  EXPECT_EQ(machine.video().palette(), 1);
  expect_out_of_range([&] { rt.color_graphics(16, 0); }, "color");
  expect_out_of_range([&] { rt.color_graphics(0, 2); }, "color");
}

TEST(GraphicsMode, MonochromeAdapterHasNoGraphicsAndTextModeRefusesPixels) {
  pc::MachineConfig mono;
  mono.adapter = pc::Adapter::mono;
  pc::Machine machine(mono);
  runtime::Runtime rt(machine);
  expect_out_of_range([&] { rt.screen_graphics(); }, "screen");
  expect_out_of_range([&] { rt.pset(1, 1); }, "pset");
  expect_out_of_range([&] { rt.draw("R1"); }, "draw");
}

TEST_F(Graphics, PixelsLandInInterlacedScreenMemory) {
  rt.pset(0, 1, 3);
  rt.pset(5, 2, 1);
  EXPECT_EQ(machine.memory().read(pc::colour_video_segment, 0x2000), 0xC0);
  EXPECT_EQ(machine.memory().read(pc::colour_video_segment, 81), 0x10);
}

TEST_F(Graphics, PointsSetResetAndStep) {
  rt.pset(10, 20);
  EXPECT_EQ(rt.point(10, 20), 3);
  rt.pset_step(5, -5, 2);
  EXPECT_EQ(rt.point(15, 15), 2);
  rt.preset(15, 15);
  EXPECT_EQ(rt.point(15, 15), 0);
  EXPECT_EQ(rt.point(-1, 0), -1);
  EXPECT_EQ(rt.point(320, 0), -1);
  EXPECT_EQ(rt.point(0, 200), -1);
  rt.pset(-5, 400);  // clipped, no error
  EXPECT_EQ(lit(), (Points{{10, 20}}));
  expect_out_of_range([&] { rt.pset(1, 1, 4); }, "pset");
}

TEST_F(Graphics, LinesIncludeBothEndsAndAreClipped) {
  rt.line(2, 3, 6, 5, 1);
  EXPECT_EQ(lit(), (Points{{2, 3}, {3, 4}, {4, 4}, {5, 5}, {6, 5}}));
  rt.line(6, 5, 2, 3, 0);  // the same pixels backwards
  EXPECT_TRUE(lit().empty());
  rt.line(-10, -10, 2, 2);
  EXPECT_EQ(at(0, 0), 3);
  EXPECT_EQ(at(2, 2), 3);
  rt.line(INT_MIN, 100, INT_MAX, 100, 2);  // every pixel of the row, quickly
  for (int x = 0; x < 320; ++x) ASSERT_EQ(at(x, 100), 2) << x;
  rt.line(319, 199, 319, 150);
  EXPECT_EQ(at(319, 199), 3);
  EXPECT_EQ(at(319, 150), 3);
  rt.line_to(300, 150);  // from the last end
  EXPECT_EQ(at(300, 150), 3);
  EXPECT_EQ(at(310, 150), 3);
}

TEST_F(Graphics, BoxOutlineAndFilledBox) {
  rt.box(10, 10, 20, 15, 2);
  EXPECT_EQ(at(10, 10), 2);
  EXPECT_EQ(at(20, 15), 2);
  EXPECT_EQ(at(15, 10), 2);
  EXPECT_EQ(at(10, 12), 2);
  EXPECT_EQ(at(15, 12), 0);
  EXPECT_EQ(count(2), 2 * 11 + 2 * 4);
  rt.box_fill(310, 195, 330, 210, 1);  // clipped at the corner
  EXPECT_EQ(count(1), 10 * 5);
}

TEST_F(Graphics, CirclesWithAspect) {
  rt.circle(160, 100, 50, 3, {}, {}, 1.0);
  EXPECT_EQ(at(210, 100), 3);
  EXPECT_EQ(at(110, 100), 3);
  EXPECT_EQ(at(160, 50), 3);
  EXPECT_EQ(at(160, 150), 3);
  EXPECT_EQ(at(160 + 30, 100 - 40), 3);
  EXPECT_EQ(at(160, 100), 0);
  rt.box_fill(0, 0, 319, 199, 0);
  rt.circle(160, 100, 60, 1);  // the default aspect 5/6: the vertical radius is 50
  EXPECT_EQ(at(220, 100), 1);
  EXPECT_EQ(at(160, 50), 1);
  EXPECT_EQ(at(160, 150), 1);
  EXPECT_EQ(at(160, 40), 0);
  rt.box_fill(0, 0, 319, 199, 0);
  rt.circle(100, 100, 40, 2, {}, {}, 2.0);  // above 1: the radius is the vertical one
  EXPECT_EQ(at(100, 60), 2);
  EXPECT_EQ(at(120, 100), 2);
  EXPECT_EQ(at(140, 100), 0);
  rt.line_to(100, 100, 1);  // the centre is the last point
  EXPECT_EQ(lit().size(), count(2) + 1u);
}

TEST_F(Graphics, ArcsRunCounterClockwiseWithYUp) {
  rt.circle(160, 100, 50, 3, 0.0, pi / 2, 1.0);  // from the right to the top
  EXPECT_EQ(at(210, 100), 3);
  EXPECT_EQ(at(160, 50), 3);
  EXPECT_EQ(at(190, 60), 3);
  EXPECT_EQ(at(110, 100), 0);
  EXPECT_EQ(at(160, 150), 0);
  EXPECT_EQ(at(190, 140), 0);
  rt.box_fill(0, 0, 319, 199, 0);
  rt.circle(160, 100, 50, 3, 3 * pi / 2, pi / 2, 1.0);  // through angle 0: the right half
  EXPECT_EQ(at(210, 100), 3);
  EXPECT_EQ(at(160, 50), 3);
  EXPECT_EQ(at(160, 150), 3);
  EXPECT_EQ(at(110, 100), 0);
}

TEST_F(Graphics, NegativeAnglesDrawTheRadii) {
  rt.circle(160, 100, 50, 3, -pi / 2, -pi, 1.0);  // the top left quarter, closed
  EXPECT_EQ(at(160, 75), 3);                      // radius to the top
  EXPECT_EQ(at(135, 100), 3);                     // radius to the left
  EXPECT_EQ(at(185, 100), 0);
  EXPECT_EQ(at(130, 60), 3);  // on the arc
  rt.paint(150, 90, 2, 3);
  EXPECT_EQ(at(150, 90), 2);
  EXPECT_EQ(at(170, 90), 0);  // the fill stayed in the quarter
  EXPECT_EQ(at(150, 110), 0);
}

TEST_F(Graphics, PieSlicesCloseAndFillAsTheChartDrawsThem) {
  // Two slices of 3/4 and 1/4 around (160, 100), each pushed 6 pixels out.
  const double full = 2 * 3.1415926;
  double a = 0;
  const double shares[] = {0.75, 0.25};
  for (int i = 0; i < 2; ++i) {
    const double p = a;
    a = static_cast<float>(a + shares[i] * full);
    const double m = (p + a) / 2;
    const double x = 6 * std::cos(m) + 160;
    const double y = 100 - 6 * std::sin(m);
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    rt.circle(cx, cy, 44, 1, -p - 0.001, -a, 0.8333333);
    rt.paint(static_cast<int>(std::lround(x + std::cos(m) * 44 * 0.8)),
             static_cast<int>(std::lround(y - std::sin(m) * 44 * 0.8)), i + 2, 1);
  }
  EXPECT_EQ(at(130, 90), 2);   // inside the big slice (upper left)
  EXPECT_EQ(at(190, 115), 3);  // inside the small one (lower right)
  EXPECT_EQ(at(20, 20), 0);    // neither fill leaked out
  EXPECT_EQ(at(300, 180), 0);
}

TEST_F(Graphics, AWholePieIsOneClosedSliceAndAnEmptyOneIsHarmless) {
  const float full = static_cast<float>(2 * 3.1415926);
  rt.circle(166, 100, 44, 1, -0.001, -full, 0.8333333);
  rt.paint(166 - 20, 100, 1, 1);
  EXPECT_EQ(at(166, 100), 1);
  EXPECT_EQ(at(166 + 30, 110), 1);
  EXPECT_EQ(at(166 + 30, 90), 1);
  EXPECT_EQ(at(100, 100), 0);
  EXPECT_EQ(at(166, 150), 0);
  // A last segment of value 0 starts a little beyond the full turn.
  rt.circle(160, 100, 44, 1, -full - 0.001, -full, 0.8333333);
  EXPECT_EQ(at(100, 100), 0);
}

TEST_F(Graphics, FillStopsAtTheBorderColour) {
  rt.box(10, 10, 30, 30, 1);
  rt.line(20, 11, 20, 29, 2);  // a line of the paint colour does not stop the fill
  rt.paint(15, 15, 2, 1);
  EXPECT_EQ(at(15, 15), 2);
  EXPECT_EQ(at(25, 25), 2);
  EXPECT_EQ(at(10, 10), 1);
  EXPECT_EQ(at(5, 5), 0);
  EXPECT_EQ(count(2), 19 * 19);
}

TEST_F(Graphics, FillLeaksThroughAGapAndIsFourConnected) {
  rt.box(10, 10, 30, 30);
  rt.pset(20, 10, 0);  // a gap in the top side
  rt.paint(15, 15, 3);
  EXPECT_EQ(count(0), 0);  // the whole screen
  rt.box_fill(0, 0, 319, 199, 0);
  // A diagonal wall is closed to a 4-connected fill.
  rt.line(0, 50, 50, 0, 1);
  rt.paint(5, 5, 2, 1);
  EXPECT_EQ(at(5, 5), 2);
  EXPECT_EQ(at(30, 30), 0);
}

TEST_F(Graphics, FillOnTheBorderOrOutsideDoesNothing) {
  rt.box(10, 10, 30, 30, 3);
  rt.paint(10, 20, 3);
  rt.paint(-1, 20, 3);
  rt.paint(400, 20, 3);
  EXPECT_EQ(count(3), 80);
  rt.paint(0, 0, 1, 3);  // the outside, up to the box
  EXPECT_EQ(count(0), 19 * 19);
}

class Sprites : public Graphics {
 protected:
  // A 2x2 pattern of colours 0 1 / 2 3 at (10, 10).
  runtime::Sprite pattern() {
    rt.pset(11, 10, 1);
    rt.pset(10, 11, 2);
    rt.pset(11, 11, 3);
    runtime::Sprite s = rt.get(10, 10, 11, 11);
    rt.box_fill(10, 10, 11, 11, 0);
    return s;
  }
  std::vector<int> block(int x, int y) const {
    return {at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1)};
  }
};

TEST_F(Sprites, GetKeepsSizeAndPixels) {
  const runtime::Sprite s = pattern();
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 2);
  EXPECT_EQ(s.pixels, (std::vector<std::uint8_t>{0, 1, 2, 3}));
  expect_out_of_range([&] { rt.get(318, 0, 320, 5); }, "get");
}

TEST_F(Sprites, PutModes) {
  const runtime::Sprite s = pattern();
  struct Case {
    PutMode mode;
    std::vector<int> result;  // on a background of colour 2
  };
  const Case cases[] = {{PutMode::xor_, {2, 3, 0, 1}},
                        {PutMode::pset, {0, 1, 2, 3}},
                        {PutMode::preset, {3, 2, 1, 0}},
                        {PutMode::or_, {2, 3, 2, 3}},
                        {PutMode::and_, {0, 0, 2, 2}}};
  for (const Case& c : cases) {
    rt.box_fill(50, 50, 51, 51, 2);
    rt.put(50, 50, s, c.mode);
    EXPECT_EQ(block(50, 50), c.result) << static_cast<int>(c.mode);
  }
  rt.box_fill(50, 50, 51, 51, 2);
  rt.put(50, 50, s);  // exclusive-or by default, and twice restores
  rt.put(50, 50, s);
  EXPECT_EQ(block(50, 50), (std::vector<int>{2, 2, 2, 2}));
}

TEST_F(Sprites, RoundTripOfAPicture) {
  rt.circle(40, 30, 20, 1);
  rt.paint(40, 30, 2, 1);
  rt.line(20, 10, 60, 50, 3);
  const runtime::Sprite s = rt.get(15, 5, 65, 55);
  std::vector<int> before;
  for (int y = 5; y <= 55; ++y)
    for (int x = 15; x <= 65; ++x) before.push_back(at(x, y));
  rt.box_fill(0, 0, 319, 199, 0);
  rt.put(200, 100, s, PutMode::pset);
  std::vector<int> after;
  for (int y = 100; y <= 150; ++y)
    for (int x = 200; x <= 250; ++x) after.push_back(at(x, y));
  EXPECT_EQ(before, after);
  EXPECT_EQ(count(0), 320 * 200 - static_cast<int>(before.size()) +
                          std::count(before.begin(), before.end(), 0));
}

TEST_F(Sprites, PutThatDoesNotFitIsAnError) {
  const runtime::Sprite s = pattern();
  rt.put(318, 198, s);  // just fits
  EXPECT_EQ(block(318, 198), (std::vector<int>{0, 1, 2, 3}));
  expect_out_of_range([&] { rt.put(319, 0, s); }, "put");
  expect_out_of_range([&] { rt.put(0, 199, s); }, "put");
  expect_out_of_range([&] { rt.put(-1, 0, s); }, "put");
  expect_out_of_range([&] { rt.put(0, 0, runtime::Sprite{}); }, "put");
}

}  // namespace
