#pragma once
// What changed between two pictures, and the nearest-pixel scaling that puts any part of
// the picture into the window exactly as a scaling of the whole picture would.

#include <bitset>
#include <cstdint>
#include <vector>

#include "frontends/render/renderer.h"
#include "frontends/window/layout.h"

namespace window {

inline constexpr Rect whole_picture{0, 0, render::picture_width, render::picture_height};

inline bool is_empty(const Rect& r) {
  return r.w <= 0 || r.h <= 0;
}

// The smallest rectangle holding both (an empty one adds nothing).
Rect united(const Rect& a, const Rect& b);

// The smallest rectangle (picture pixels) holding every pixel that differs, looking only at
// the pixel rows [first_y, end_y) and columns [first_x, end_x); empty when they are equal.
Rect changed_region(const render::Picture& before, const render::Picture& after, int first_y = 0,
                    int end_y = render::picture_height, int first_x = 0,
                    int end_x = render::picture_width);

// The picture a frontend shows, brought up to date by drawing again only the rows whose
// screen memory changed, whose blinking moved on, or where the cursor was or is.
class ShownPicture {
 public:
  // Brings the picture to the display as it looks at `now`; returns the part (picture
  // pixels) that differs from before, empty when nothing does.
  Rect update(const pc::Machine& machine, pc::Ticks now);
  // The next update draws everything.
  void invalidate() { valid_ = false; }
  // Drawn at least once since the last invalidate().
  bool valid() const { return valid_; }
  const render::Picture& picture() const { return shown_; }
  void set_phosphor(render::Phosphor p) {
    renderer_.set_phosphor(p);
    valid_ = false;
  }

 private:
  struct CursorLook {
    int page = -1, row = -1, column = -1, start = -1, end = -1;
    bool visible = false;
    bool operator==(const CursorLook&) const = default;
  };
  static CursorLook cursor_look(const pc::Video& v);
  Rect take_lines(int first_y, int end_y, int first_x = 0, int end_x = render::picture_width);

  render::Renderer renderer_;
  render::Picture shown_, scratch_;
  bool valid_ = false;
  pc::DisplayMark mark_;
  int phase_ = -1;
  CursorLook cursor_;
};

// Scales the 640x400 picture into `area` of a destination of `width` x `height` pixels, each
// destination pixel taking the picture pixel under its centre (with whole-number steps,
// k x k blocks). What falls outside the destination is cut off.
class Scaler {
 public:
  Scaler() = default;
  Scaler(Rect area, int width, int height);
  const Rect& area() const { return area_; }
  // The destination pixels (destination coordinates) that show picture pixels of `region`;
  // empty where a picture smaller than 640x400 skips them all.
  Rect target_of(Rect region) const;
  // Writes the destination pixels of target_of(region) from `picture` (640x400 pixels, row
  // after row); `pitch` counts pixels from one destination row to the next.
  void scale(const std::uint32_t* picture, Rect region, std::uint32_t* dest, int pitch) const;

 private:
  Rect area_;
  int width_ = 0, height_ = 0;
  std::vector<int> source_x_, source_y_;  // per destination column / row of the area
};

}  // namespace window
