#include "frontends/window/dirty.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "frontends/render/renderer.h"
#include "pc/machine.h"

namespace {

using window::Rect;
constexpr int pw = render::picture_width, ph = render::picture_height;

void set(render::Picture& p, int x, int y, std::uint8_t red) {
  p.rgba[static_cast<std::size_t>((y * pw + x) * 4)] = red;
}

TEST(ChangedRegion, BoundsEveryDifferingPixel) {
  struct Case {
    std::vector<std::pair<int, int>> pixels;
    Rect expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{{0, 0}}, {0, 0, 1, 1}},
      {{{639, 399}}, {639, 399, 1, 1}},
      {{{10, 300}, {500, 20}}, {10, 20, 491, 281}},
      {{{600, 5}, {3, 5}, {300, 6}}, {3, 5, 598, 2}},  // found from both ends in one row
  };
  for (const Case& c : cases) {
    render::Picture a, b;
    for (auto [x, y] : c.pixels) set(b, x, y, 0x55);
    EXPECT_EQ(window::changed_region(a, b), c.expected);
  }
}

TEST(ChangedRegion, LooksOnlyAtTheGivenRowsAndColumns) {
  render::Picture a, b;
  set(b, 7, 3, 1);
  set(b, 9, 40, 1);
  set(b, 100, 41, 1);
  EXPECT_EQ(window::changed_region(a, b, 16, 48), (Rect{9, 40, 92, 2}));
  EXPECT_EQ(window::changed_region(a, b, 4, 40), (Rect{}));
  EXPECT_EQ(window::changed_region(a, b, 0, 48, 8, 16), (Rect{9, 40, 1, 1}));
  EXPECT_EQ(window::changed_region(a, b, 0, 48, 100, 101), (Rect{100, 41, 1, 1}));
  EXPECT_EQ(window::changed_region(a, b, 0, 48, 10, 100), (Rect{}));
}

TEST(ChangedRegion, UnitedIgnoresEmpty) {
  EXPECT_EQ(window::united({}, {3, 4, 5, 6}), (Rect{3, 4, 5, 6}));
  EXPECT_EQ(window::united({0, 0, 1, 1}, {9, 9, 1, 1}), (Rect{0, 0, 10, 10}));
}

constexpr std::uint32_t sentinel = 0xDEADBEEF;

struct Dest {
  int w, h;
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), sentinel);
};

std::vector<std::uint32_t> random_picture(std::mt19937& rng) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(pw * ph));
  for (auto& v : p) v = rng() & 0x00FFFFFF;
  return p;
}

// The part of the window a scaler's area covers: for the cases below.
struct Place {
  Rect area;
  int w, h;
};
const Place places[] = {
    {{0, 0, 640, 400}, 640, 400},         // one to one
    {{0, 0, 1024, 768}, 1024, 768},       // the usual window, rows and columns repeated unevenly
    {{320, 140, 1280, 800}, 1920, 1080},  // whole steps with bars
    {{0, 0, 320, 240}, 320, 240},         // smaller than the picture: some pixels skipped
    {{-170, -100, 640, 400}, 300, 200},   // larger than the window: cut off
    {{3, 1, 1363, 766}, 1366, 768},       // any odd size
};

TEST(Scaler, IntegerStepsGiveBlocks) {
  std::mt19937 rng(7);
  const auto picture = random_picture(rng);
  Dest d{1920, 1080};
  const window::Scaler s({320, 140, 1280, 800}, d.w, d.h);
  s.scale(picture.data(), window::whole_picture, d.pixels.data(), d.w);
  for (int y = 0; y < d.h; y += 37)
    for (int x = 0; x < d.w; x += 13) {
      const bool inside = x >= 320 && x < 1600 && y >= 140 && y < 940;
      const std::uint32_t want =
          inside ? picture[static_cast<std::size_t>((y - 140) / 2 * pw + (x - 320) / 2)] : sentinel;
      ASSERT_EQ(d.pixels[static_cast<std::size_t>(y * d.w + x)], want) << x << "," << y;
    }
}

// Scaling only the changed part over the old picture's scaling gives exactly the new picture's
// scaling, and the target is exactly where the two differ: no seams, no pixel left stale.
TEST(Scaler, PartMatchesTheWhole) {
  std::mt19937 rng(11);
  const Rect regions[] = {{0, 0, 1, 1},     {639, 399, 1, 1},  {100, 50, 8, 16},
                          {17, 3, 233, 91}, {0, 200, 640, 16}, window::whole_picture};
  for (const Place& place : places) {
    const window::Scaler s(place.area, place.w, place.h);
    for (const Rect& r : regions) {
      const auto before = random_picture(rng);
      auto after = before;
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
          after[static_cast<std::size_t>(y * pw + x)] ^= 0x00FFFFFF;
      Dest partial{place.w, place.h}, whole{place.w, place.h};
      s.scale(before.data(), window::whole_picture, partial.pixels.data(), place.w);
      const Dest old = partial;
      s.scale(after.data(), r, partial.pixels.data(), place.w);
      s.scale(after.data(), window::whole_picture, whole.pixels.data(), place.w);
      ASSERT_EQ(partial.pixels, whole.pixels) << place.area.w << "x" << place.area.h;
      Rect differ;
      for (int y = 0; y < place.h; ++y)
        for (int x = 0; x < place.w; ++x)
          if (old.pixels[static_cast<std::size_t>(y * place.w + x)] !=
              whole.pixels[static_cast<std::size_t>(y * place.w + x)])
            differ = window::united(differ, {x, y, 1, 1});
      EXPECT_EQ(s.target_of(r), differ)
          << place.area.w << "x" << place.area.h << " region " << r.x << "," << r.y;
    }
  }
}

TEST(Scaler, NothingOutsideTheAreaIsWritten) {
  std::mt19937 rng(3);
  const auto picture = random_picture(rng);
  for (const Place& place : places) {
    const window::Scaler s(place.area, place.w, place.h);
    Dest d{place.w, place.h};
    s.scale(picture.data(), window::whole_picture, d.pixels.data(), place.w);
    for (int y = 0; y < place.h; ++y)
      for (int x = 0; x < place.w; ++x) {
        const bool inside = x >= place.area.x && x < place.area.x + place.area.w &&
                            y >= place.area.y && y < place.area.y + place.area.h;
        ASSERT_EQ(d.pixels[static_cast<std::size_t>(y * place.w + x)] != sentinel, inside)
            << x << "," << y;
      }
  }
}

// Whatever a program does to the display, the picture kept up to date row by row equals a
// whole new drawing, and the part it reports holds every pixel that changed.
TEST(ShownPicture, EqualsAWholeDrawingAfterAnyChange) {
  for (pc::Adapter adapter : {pc::Adapter::colour, pc::Adapter::mono}) {
    pc::Machine m{pc::MachineConfig{.adapter = adapter}};
    const bool mono = adapter == pc::Adapter::mono;
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    window::ShownPicture shown;
    render::Renderer whole;
    pc::Ticks now = 0;
    render::Picture before;
    for (int step = 0; step < 600; ++step) {
      pc::Video& v = m.video();
      switch (pick(10)) {
        case 0:  // a new mode, now and then
          if (pick(4) == 0 && !mono) {
            const int modes[] = {pc::mode_text80, pc::mode_text40, pc::mode_graphics320};
            m.video_bios().set_mode(modes[pick(3)]);
          }
          break;
        case 1:
          m.video_bios().set_cursor(v.shown_page(), pick(26), pick(v.columns()));
          break;
        case 2:
          m.video_bios().set_cursor_shape(pick(3) == 0 ? 0x20 : pick(8), 7);
          break;
        case 3:
          if (!mono) m.video_bios().set_shown_page(pick(2));
          break;
        case 4:
          if (!mono) m.out(pc::port_colour_select, static_cast<std::uint8_t>(pick(64)));
          break;
        case 5:
          m.video_bios().scroll_up(1, 0x17, pick(10), 0, 10 + pick(15), v.columns() - 1,
                                   v.shown_page());
          break;
        case 6:
          now += static_cast<pc::Ticks>(pick(static_cast<int>(pc::ticks_from_ms(300))));
          break;
        default: {  // bytes anywhere in display memory, blinking attributes among them
          const int n = 1 + pick(40);
          for (int i = 0; i < n; ++i) {
            const auto off = static_cast<std::uint16_t>(pick(mono ? 4096 : 16384));
            const auto value = static_cast<std::uint8_t>(pick(4) == 0 ? 0x8E : pick(256));
            m.memory().write(v.segment(), off, value);
          }
        }
      }
      before = shown.picture();
      const Rect reported = shown.update(m, now);
      render::Picture want;
      whole.render(m, now, want);
      ASSERT_EQ(shown.picture().rgba, want.rgba) << "step " << step;
      const Rect actual = window::changed_region(before, want);
      EXPECT_EQ(window::united(reported, actual), reported) << "step " << step;
    }
  }
}

}  // namespace
