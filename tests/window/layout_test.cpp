#include "frontends/window/layout.h"

#include <gtest/gtest.h>

namespace {

TEST(Layout, KeepsFourToThreeWithBars) {
  EXPECT_EQ(window::fit_picture(800, 600, false), (window::Rect{0, 0, 800, 600}));
  EXPECT_EQ(window::fit_picture(1920, 1080, false), (window::Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(window::fit_picture(1000, 1000, false), (window::Rect{0, 125, 1000, 750}));
}

TEST(Layout, IntegerStepsOfThePicture) {
  EXPECT_EQ(window::fit_picture(640, 480, true), (window::Rect{0, 40, 640, 400}));
  EXPECT_EQ(window::fit_picture(1920, 1080, true), (window::Rect{320, 140, 1280, 800}));
  EXPECT_EQ(window::fit_picture(3840, 2160, true), (window::Rect{320, 80, 3200, 2000}));
  EXPECT_EQ(window::fit_picture(1920, 1600, true),
            (window::Rect{0, 0, 1920, 1600}));  // 3x4: nearer 4:3
  EXPECT_EQ(window::fit_picture(300, 200, true),
            (window::Rect{-170, -100, 640, 400}));  // never below 1
}

}  // namespace
