#include "frontends/window/layout.h"

#include <gtest/gtest.h>

namespace {

using window::Aspect;
using window::Rect;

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
