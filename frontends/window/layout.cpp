/*
 * Computes the centred rectangle the picture takes in a window, either in whole steps or as large
 * as the wanted shape allows.
 */
#include "frontends/window/layout.h"

#include <algorithm>
#include <cmath>

#include "frontends/render/renderer.h"

namespace window {

Rect fit_picture(int window_w, int window_h, bool integer_scaling, Aspect aspect) {
  int w = 0, h = 0;
  if (integer_scaling) {
    // At least one step, even in a smaller window: with square pixels, 600x300 gives 640x400 at
    // (-20, -50).
    const int max_x = std::max(1, window_w / render::picture_width);
    const int max_y = std::max(1, window_h / render::picture_height);
    int kx = 1, ky = 1;
    if (aspect == Aspect::stretch) {
      kx = max_x;
      ky = max_y;
    } else if (aspect == Aspect::square) {
      kx = ky = std::min(max_x, max_y);
    } else {
      // A whole step of the picture's lines, and the width that makes it 4:3, as the
      // monitor showed it; never below one step.
      int steps = max_y;
      // Tests the same rounded width that is set below. A 1000x900 window has the height for two
      // steps, but they need 1067 columns, so one is left: 533x400.
      while (steps > 1 && std::lround(steps * render::picture_height * 4.0 / 3.0) > window_w)
        --steps;
      h = steps * render::picture_height;
      w = static_cast<int>(std::lround(h * 4.0 / 3.0));
      return Rect{(window_w - w) / 2, (window_h - h) / 2, w, h};
    }
    w = kx * render::picture_width;
    h = ky * render::picture_height;
  } else if (aspect == Aspect::stretch) {
    w = window_w;
    h = window_h;
  } else if (aspect == Aspect::square) {
    w = std::min(window_w, window_h * render::picture_width / render::picture_height);
    h = w * render::picture_height / render::picture_width;
  } else {
    // The height follows from the limited width, so both fit: 1920x1080 gives 1440x1080, and
    // 600x1000 gives 600x450.
    w = std::min(window_w, window_h * 4 / 3);
    h = w * 3 / 4;
  }
  return Rect{(window_w - w) / 2, (window_h - h) / 2, w, h};
}

}  // namespace window
