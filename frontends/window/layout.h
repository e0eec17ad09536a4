#pragma once
// Where the picture goes in a window of a given size: the display's 4:3 shape (or square
// pixels, or the whole window), centred, with black bars; optionally in whole-number steps
// of the 640x400 picture (for 4:3, whole steps of its height at 4:3's width).

namespace window {

// The picture's shape: the monitor's 4:3, square pixels (640x400 is 16:10), the window's.
enum class Aspect { crt, square, stretch };

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

Rect fit_picture(int window_w, int window_h, bool integer_scaling, Aspect aspect = Aspect::crt);

}  // namespace window
