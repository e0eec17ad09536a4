#include "frontends/window/layout.h"

#include <gtest/gtest.h>

namespace {

using window::Aspect;
using window::Rect;

TEST(Layout, KeepsFourToThreeWithBars) {
  EXPECT_EQ(window::fit_picture(800, 600, false), (window::Rect{0, 0, 800, 600}));
  EXPECT_EQ(window::fit_picture(1920, 1080, false), (window::Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(window::fit_picture(1000, 1000, false), (window::Rect{0, 125, 1000, 750}));
}

TEST(Layout, IntegerStepsOfTheHeightAtFourToThree) {
  EXPECT_EQ(window::fit_picture(640, 480, true), (window::Rect{53, 40, 533, 400}));
  EXPECT_EQ(window::fit_picture(1920, 1080, true), (window::Rect{426, 140, 1067, 800}));
  EXPECT_EQ(window::fit_picture(3840, 2160, true), (window::Rect{586, 80, 2667, 2000}));
  // Four steps would be too wide for the window: three.
  EXPECT_EQ(window::fit_picture(1920, 1600, true), (window::Rect{160, 200, 1600, 1200}));
  EXPECT_EQ(window::fit_picture(300, 200, true),
            (window::Rect{-116, -100, 533, 400}));  // never below 1
}

TEST(AspectSetting, ShapesThePicture) {
  struct Case {
    int w, h;
    bool integer;
    Aspect aspect;
    Rect want;
  };
  const Case cases[] = {
      {1000, 1000, false, Aspect::square, {0, 187, 1000, 625}},
      {1920, 1080, false, Aspect::square, {96, 0, 1728, 1080}},
      {1000, 700, false, Aspect::stretch, {0, 0, 1000, 700}},
      {1920, 1080, true, Aspect::square, {320, 140, 1280, 800}},
      {1920, 1080, true, Aspect::stretch, {0, 140, 1920, 800}},
      {1920, 1080, false, Aspect::crt, {240, 0, 1440, 1080}},
  };
  for (const Case& c : cases) EXPECT_EQ(window::fit_picture(c.w, c.h, c.integer, c.aspect), c.want);
}

}  // namespace
