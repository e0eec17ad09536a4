// The 320x200 four-colour graphics screen: mode, palette, points, lines, boxes, circles,
// fills and rectangle copies. Each service costs one statement, however many pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "runtime/draw.h"
#include "runtime/runtime.h"

namespace runtime {

namespace {

constexpr int screen_w = pc::graphics_width;
constexpr int screen_h = pc::graphics_height;
constexpr int max_colour = 3;
constexpr int max_background = 15;
constexpr double default_aspect = 5.0 / 6.0;
constexpr int max_radius = 32767;
constexpr double full_turn = 2.0 * std::numbers::pi;
// Coordinates farther out than this are pulled in; they only ever draw off the screen.
constexpr long long coordinate_limit = 1 << 24;

void check(bool ok, const char* statement) {
  if (!ok) throw Error(ErrorCode::value_out_of_range, statement);
}

void check_graphics(const pc::Machine& m, const char* statement) {
  check(m.video().graphics(), statement);
}

void check_colour(int colour, const char* statement) {
  check(colour >= 0 && colour <= max_colour, statement);
}

// Puts a circle angle into 0..2 pi (2 pi itself stays, so a whole turn is kept).
double reduce_angle(double a) {
  a = std::fabs(a);
  if (a > full_turn) a = std::fmod(a, full_turn);
  return a;
}

bool in_arc(double t, double start, double end) {
  return start <= end ? (t >= start && t <= end) : (t >= start || t <= end);
}

}  // namespace

void raster_line(pc::Video& video, int x1, int y1, int x2, int y2, int colour) {
  long long ax = std::clamp<long long>(x1, -coordinate_limit, coordinate_limit);
  long long ay = std::clamp<long long>(y1, -coordinate_limit, coordinate_limit);
  long long bx = std::clamp<long long>(x2, -coordinate_limit, coordinate_limit);
  long long by = std::clamp<long long>(y2, -coordinate_limit, coordinate_limit);
  // Always walk from the end with the smaller major coordinate, so a line drawn backwards
  // covers the same pixels.
  if (std::llabs(bx - ax) >= std::llabs(by - ay) ? bx < ax : by < ay) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const long long dx = bx - ax;
  const long long dy = by - ay;
  const long long n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) {
    video.set_pixel(static_cast<int>(ax), static_cast<int>(ay), colour);
    return;
  }
  // Step along the longer axis; only the steps that land inside the screen are walked.
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long major0 = x_major ? ax : ay;
  const long long minor0 = x_major ? ay : ax;
  const long long major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const long long minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const long long minor_len = std::llabs(x_major ? dy : dx);
  const long long limit = x_major ? screen_w : screen_h;
  long long lo = major_step > 0 ? -major0 : major0 - (limit - 1);
  long long hi = major_step > 0 ? limit - 1 - major0 : major0;
  lo = std::max(lo, 0LL);
  hi = std::min(hi, n);
  for (long long i = lo; i <= hi; ++i) {
    const long long major = major0 + major_step * i;
    const long long minor = minor0 + minor_step * ((2 * i * minor_len + n) / (2 * n));
    const long long x = x_major ? major : minor;
    const long long y = x_major ? minor : major;
    if (x >= 0 && x < screen_w && y >= 0 && y < screen_h)
      video.set_pixel(static_cast<int>(x), static_cast<int>(y), colour);
  }
}

void raster_arc(pc::Video& video, int cx, int cy, int rx, int ry, int colour, double start,
                double end, bool full) {
  // The angle of an outline point is its angle on the unit circle the ellipse is made from.
  const auto plot = [&](int x, int y) {  // y up
    if (!full) {
      double t = std::atan2(static_cast<double>(y) * rx, static_cast<double>(x) * ry);
      if (t < 0) t += full_turn;
      if (!in_arc(t, start, end)) return;
    }
    video.set_pixel(cx + x, cy - y, colour);
  };
  const auto plot4 = [&](int x, int y) {
    plot(x, y);
    plot(-x, y);
    plot(x, -y);
    plot(-x, -y);
  };
  if (ry == 0) {
    for (int x = 0; x <= rx; ++x) plot4(x, 0);
    return;
  }
  // Midpoint ellipse: region 1 steps x while the slope is below 1, region 2 steps y.
  const double rx2 = static_cast<double>(rx) * rx;
  const double ry2 = static_cast<double>(ry) * ry;
  int x = 0;
  int y = ry;
  double px = 0;
  double py = 2 * rx2 * y;
  double p = ry2 - rx2 * ry + 0.25 * rx2;
  while (px < py) {
    plot4(x, y);
    ++x;
    px += 2 * ry2;
    if (p < 0) {
      p += ry2 + px;
    } else {
      --y;
      py -= 2 * rx2;
      p += ry2 + px - py;
    }
  }
  p = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
  while (y >= 0) {
    plot4(x, y);
    --y;
    py -= 2 * rx2;
    if (p > 0) {
      p += rx2 - py;
    } else {
      ++x;
      px += 2 * ry2;
      p += rx2 - py + px;
    }
  }
}

void raster_fill(pc::Video& video, int x, int y, int colour, int border) {
  const int first = video.pixel(x, y);
  if (first < 0 || first == border) return;
  // Work on a copy of the screen; a filled pixel is marked so it is never looked at again.
  constexpr std::uint8_t filled = 0x80;
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(screen_w * screen_h));
  for (int py = 0; py < screen_h; ++py)
    for (int px = 0; px < screen_w; ++px)
      screen[static_cast<std::size_t>(py * screen_w + px)] =
          static_cast<std::uint8_t>(video.pixel(px, py));
  const auto open = [&](int px, int py) {
    const std::uint8_t c = screen[static_cast<std::size_t>(py * screen_w + px)];
    return c != border && (c & filled) == 0;
  };
  // Scanline fill: paint a whole run, then seed one point per open run above and below.
  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    int right = sx;
    while (right < screen_w - 1 && open(right + 1, sy)) ++right;
    for (int i = left; i <= right; ++i) {
      screen[static_cast<std::size_t>(sy * screen_w + i)] = filled;
      video.set_pixel(i, sy, colour);
    }
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= screen_h) continue;
      bool in_run = false;
      for (int i = left; i <= right; ++i) {
        const bool o = open(i, ny);
        if (o && !in_run) seeds.emplace_back(i, ny);
        in_run = o;
      }
    }
  }
}

void Runtime::screen_graphics() {
  statement();
  check(m_.video().adapter() == pc::Adapter::colour, "screen");
  m_.video_bios().set_mode(pc::mode_graphics320);
  write_page_ = 0;  // text goes to the one graphics page, in its 40 columns
  width_ = m_.video().columns();
  graphics_.last_x = screen_w / 2;
  graphics_.last_y = screen_h / 2;
}

void Runtime::color_graphics(int background, int palette) {
  statement();
  check(background >= 0 && background <= max_background, "color");
  check(palette == 0 || palette == 1, "color");
  m_.video_bios().set_background(background);
  m_.video_bios().set_palette(palette);
}

void Runtime::pset(int x, int y, int colour) {
  statement();
  check_graphics(m_, "pset");
  check_colour(colour, "pset");
  m_.video().set_pixel(x, y, colour);
  graphics_.last_x = x;
  graphics_.last_y = y;
}

void Runtime::preset(int x, int y, int colour) {
  statement();
  check_graphics(m_, "preset");
  check_colour(colour, "preset");
  m_.video().set_pixel(x, y, colour);
  graphics_.last_x = x;
  graphics_.last_y = y;
}

void Runtime::pset_step(int dx, int dy, int colour) {
  const long x = std::lround(graphics_.last_x) + dx;
  const long y = std::lround(graphics_.last_y) + dy;
  pset(static_cast<int>(std::clamp<long>(x, -coordinate_limit, coordinate_limit)),
       static_cast<int>(std::clamp<long>(y, -coordinate_limit, coordinate_limit)), colour);
}

void Runtime::line(int x1, int y1, int x2, int y2, int colour) {
  statement();
  check_graphics(m_, "line");
  check_colour(colour, "line");
  raster_line(m_.video(), x1, y1, x2, y2, colour);
  graphics_.last_x = x2;
  graphics_.last_y = y2;
}

void Runtime::line_to(int x, int y, int colour) {
  line(static_cast<int>(std::lround(graphics_.last_x)),
       static_cast<int>(std::lround(graphics_.last_y)), x, y, colour);
}

void Runtime::box(int x1, int y1, int x2, int y2, int colour) {
  statement();
  check_graphics(m_, "line");
  check_colour(colour, "line");
  pc::Video& v = m_.video();
  raster_line(v, x1, y1, x2, y1, colour);
  raster_line(v, x1, y2, x2, y2, colour);
  raster_line(v, x1, y1, x1, y2, colour);
  raster_line(v, x2, y1, x2, y2, colour);
  graphics_.last_x = x2;
  graphics_.last_y = y2;
}

void Runtime::box_fill(int x1, int y1, int x2, int y2, int colour) {
  statement();
  check_graphics(m_, "line");
  check_colour(colour, "line");
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), screen_w - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), screen_h - 1);
  pc::Video& v = m_.video();
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) v.set_pixel(x, y, colour);
  graphics_.last_x = x2;
  graphics_.last_y = y2;
}

void Runtime::circle(int x, int y, int radius, int colour, std::optional<double> start,
                     std::optional<double> end, std::optional<double> aspect) {
  statement();
  check_graphics(m_, "circle");
  check_colour(colour, "circle");
  check(radius >= 0 && radius <= max_radius, "circle");
  const double a = aspect.value_or(default_aspect);
  check(std::isfinite(a) && a > 0, "circle");
  check(!start || std::isfinite(*start), "circle");
  check(!end || std::isfinite(*end), "circle");
  // Below 1 the radius is the horizontal one, above 1 the vertical one.
  const int rx = a > 1 ? static_cast<int>(std::lround(radius / a)) : radius;
  const int ry = a > 1 ? radius : static_cast<int>(std::lround(radius * a));
  const bool full = !start && !end;
  const double from = start ? reduce_angle(*start) : 0.0;
  const double to = end ? reduce_angle(*end) : full_turn;
  pc::Video& v = m_.video();
  raster_arc(v, x, y, rx, ry, colour, from, to, full);
  // The arc's ends; a negative angle also draws the radius out to its end.
  const auto end_point = [&](double t) {
    return std::pair<int, int>{x + static_cast<int>(std::lround(rx * std::cos(t))),
                               y - static_cast<int>(std::lround(ry * std::sin(t)))};
  };
  if (!full) {
    for (const auto& [given, t] : {std::pair{start, from}, std::pair{end, to}}) {
      const auto [ex, ey] = end_point(t);
      v.set_pixel(ex, ey, colour);
      if (given && *given < 0) raster_line(v, x, y, ex, ey, colour);
    }
  }
  graphics_.last_x = x;
  graphics_.last_y = y;
}

void Runtime::paint(int x, int y, int colour, std::optional<int> border) {
  statement();
  check_graphics(m_, "paint");
  check_colour(colour, "paint");
  const int edge = border.value_or(colour);
  check_colour(edge, "paint");
  raster_fill(m_.video(), x, y, colour, edge);
  graphics_.last_x = x;
  graphics_.last_y = y;
}

int Runtime::point(int x, int y) {
  statement();
  check_graphics(m_, "point");
  return m_.video().pixel(x, y);
}

Sprite Runtime::get(int x1, int y1, int x2, int y2) {
  statement();
  check_graphics(m_, "get");
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  check(left >= 0 && top >= 0 && right < screen_w && bottom < screen_h, "get");
  Sprite s;
  s.width = right - left + 1;
  s.height = bottom - top + 1;
  s.pixels.reserve(static_cast<std::size_t>(s.width * s.height));
  const pc::Video& v = m_.video();
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      s.pixels.push_back(static_cast<std::uint8_t>(v.pixel(x, y)));
  return s;
}

void Runtime::put(int x, int y, const Sprite& sprite, PutMode mode) {
  statement();
  check_graphics(m_, "put");
  check(sprite.width > 0 && sprite.height > 0 &&
            sprite.pixels.size() == static_cast<std::size_t>(sprite.width) * sprite.height,
        "put");
  check(x >= 0 && y >= 0 && x <= screen_w - sprite.width && y <= screen_h - sprite.height, "put");
  pc::Video& v = m_.video();
  std::size_t i = 0;
  for (int row = 0; row < sprite.height; ++row) {
    for (int col = 0; col < sprite.width; ++col, ++i) {
      const int s = sprite.pixels[i] & max_colour;
      const int d = v.pixel(x + col, y + row);
      int out = s;
      switch (mode) {
        case PutMode::xor_:
          out = s ^ d;
          break;
        case PutMode::pset:
          out = s;
          break;
        case PutMode::preset:
          out = max_colour - s;
          break;
        case PutMode::or_:
          out = s | d;
          break;
        case PutMode::and_:
          out = s & d;
          break;
      }
      v.set_pixel(x + col, y + row, out);
    }
  }
}

}  // namespace runtime
