// Drawing strings: U D L R E F G H, M, the B and N prefixes, S and C.

#include "runtime/draw.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/command_reader.h"
#include "runtime/errors.h"
#include "runtime/runtime.h"

namespace runtime {

namespace {

constexpr int min_scale = 1;
constexpr int max_scale = 255;
constexpr int max_colour = 3;
// Positions are kept within this distance of the screen so that no arithmetic overflows.
constexpr double position_limit = 1 << 24;

int pixel_of(double position) {
  return static_cast<int>(std::lround(std::clamp(position, -position_limit, position_limit)));
}

// Unit steps of U D L R E F G H, y down.
struct Direction {
  char letter;
  int dx;
  int dy;
};
constexpr Direction directions[] = {{'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0},
                                    {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1}};

}  // namespace

DrawResult parse_draw(std::string_view commands, const GraphicsState& state) {
  DrawResult result{{}, state};
  GraphicsState& s = result.state;
  CommandReader in(commands, "draw");
  bool blank = false;  // B: move without drawing
  bool back = false;   // N: draw, then return to the starting point
  for (;;) {
    in.skip_separators();
    if (in.done()) break;
    const char command = in.next();
    if (command == 'B' || command == 'N') {
      (command == 'B' ? blank : back) = true;
      continue;
    }
    std::optional<std::pair<double, double>> target;
    const double unit = s.draw_scale / 4.0;
    if (command == 'M') {
      const bool relative = in.sign_follows();
      const std::optional<long> x = in.signed_number();
      if (!x) in.bad();
      in.expect(',');
      const std::optional<long> y = in.signed_number();
      if (!y) in.bad();
      if (relative) {
        target = {s.last_x + static_cast<double>(*x) * unit,
                  s.last_y + static_cast<double>(*y) * unit};
      } else {
        target = {static_cast<double>(*x), static_cast<double>(*y)};
      }
    } else if (command == 'S') {
      s.draw_scale = static_cast<int>(in.signed_in(min_scale, max_scale));
    } else if (command == 'C') {
      s.draw_colour = static_cast<int>(in.signed_in(0, max_colour));
    } else {
      const auto* d =
          std::find_if(std::begin(directions), std::end(directions),
                       [command](const Direction& dir) { return dir.letter == command; });
      if (d == std::end(directions)) in.bad();
      const double count = static_cast<double>(in.signed_number().value_or(1)) * unit;
      target = {s.last_x + d->dx * count, s.last_y + d->dy * count};
    }
    if (target) {
      const double x = std::clamp(target->first, -position_limit, position_limit);
      const double y = std::clamp(target->second, -position_limit, position_limit);
      if (!blank)
        result.strokes.push_back(
            {pixel_of(s.last_x), pixel_of(s.last_y), pixel_of(x), pixel_of(y), s.draw_colour});
      if (!back) {
        s.last_x = x;
        s.last_y = y;
      }
    }
    blank = back = false;
  }
  return result;
}

void Runtime::draw(std::string_view commands) {
  statement();
  if (!m_.video().graphics()) throw Error(ErrorCode::value_out_of_range, "draw");
  DrawResult result = parse_draw(commands, graphics_);
  for (const DrawStroke& stroke : result.strokes)
    raster_line(m_.video(), stroke.x1, stroke.y1, stroke.x2, stroke.y2, stroke.colour);
  graphics_ = result.state;
}

}  // namespace runtime
