#pragma once
// The drawing-string interpreter and the raster work behind the graphics services, kept
// apart from the Runtime so they can be tested and measured alone.

#include <string_view>
#include <vector>

#include "pc/video.h"
#include "runtime/graphics_state.h"

namespace runtime {

// One line a drawing string draws, in pixels.
struct DrawStroke {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  int colour = 3;
};

struct DrawResult {
  std::vector<DrawStroke> strokes;
  GraphicsState state;  // the last point, scale and colour after the string
};

// Reads the whole string first: an unknown command or a bad number throws
// Error(value_out_of_range, "draw") and nothing is drawn.
DrawResult parse_draw(std::string_view commands, const GraphicsState& state);

// A line of pixels from (x1, y1) to (x2, y2), both ends included, clipped to the screen.
void raster_line(pc::Video& video, int x1, int y1, int x2, int y2, int colour);

// An outline arc of the ellipse with radii rx, ry around (cx, cy), counter-clockwise from
// `start` to `end` (radians, 0 to 2 pi, y up); `full` draws the whole ellipse.
void raster_arc(pc::Video& video, int cx, int cy, int rx, int ry, int colour, double start,
                double end, bool full);

// Fills the 4-connected area around (x, y) that holds no pixel of `border` with `colour`.
void raster_fill(pc::Video& video, int x, int y, int colour, int border);

}  // namespace runtime
