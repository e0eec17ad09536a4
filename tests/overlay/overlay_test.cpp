#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/app.h"
#include "assets/font.h"
#include "frontends/overlay/help.h"
#include "frontends/overlay/notices.h"
#include "frontends/overlay/paint.h"
#include "host/registry.h"
#include "pc/cp437.h"

namespace {

using overlay::Notices;
using overlay::WallClock;

TEST(Notices, ALineStandsForItsTimeAndPauseLasts) {
  Notices n;
  const auto t0 = WallClock::now();
  EXPECT_EQ(n.line(t0), "");
  EXPECT_EQ(n.next_change(t0), WallClock::time_point::max());
  const auto g0 = n.generation();
  n.post("volume 50%", t0);
  EXPECT_GT(n.generation(), g0);
  EXPECT_EQ(n.line(t0 + overlay::notice_duration / 2), "volume 50%");
  EXPECT_EQ(n.next_change(t0), t0 + overlay::notice_duration);
  EXPECT_EQ(n.line(t0 + overlay::notice_duration), "");
  // A newer line replaces the old one and starts its own time.
  n.post("sound off", t0 + std::chrono::seconds(1));
  EXPECT_EQ(n.line(t0 + overlay::notice_duration), "sound off");
  n.set_paused(true);
  EXPECT_EQ(n.line(t0 + overlay::notice_duration), "PAUSE \u2013 sound off");
  EXPECT_EQ(n.line(t0 + std::chrono::hours(1)), "PAUSE");
  const auto g1 = n.generation();
  n.set_paused(true);  // no change, nothing to redraw
  EXPECT_EQ(n.generation(), g1);
  n.set_paused(false);
  EXPECT_EQ(n.line(t0 + std::chrono::hours(1)), "");
}

TEST(Notices, PostingFromAnotherThreadIsSeen) {
  Notices n;
  std::thread printer([&] {
    for (int i = 0; i < 1000; ++i) n.post("print job " + std::to_string(i));
  });
  for (int i = 0; i < 1000; ++i) (void)n.line();
  printer.join();
  EXPECT_EQ(n.line(), "print job 999");
}

std::size_t width(const std::string& utf8) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++n) pc::cp437::next_utf8(utf8, pos);
  return n;
}

// Every program of the collection has its keys and a line about it, and every overview fits
// on the screen it is drawn over (80 columns, 25 rows less the box's edges) in characters
// the PC's font has.
TEST(Help, EveryProgramHasKeysAndEveryOverviewFits) {
  host::Registry registry;
  app::register_programs(registry);
  ASSERT_EQ(registry.names().size(), 18u);
  for (const std::string& name : registry.names()) {
    EXPECT_FALSE(overlay::program_key_lines(name).empty()) << name;
    EXPECT_FALSE(overlay::program_summary(name).empty()) << name;
    for (auto frontend : {overlay::Frontend::window, overlay::Frontend::terminal}) {
      const auto lines = overlay::help_lines(name, frontend);
      EXPECT_LE(lines.size(), 23u) << name;
      for (const std::string& l : lines) {
        EXPECT_LE(width(l), 78u) << name << ": " << l;
        for (std::size_t pos = 0; pos < l.size();)
          EXPECT_TRUE(pc::cp437::from_unicode(pc::cp437::next_utf8(l, pos))) << name << ": " << l;
      }
    }
  }
  EXPECT_TRUE(overlay::program_key_lines("nichtda").empty());
  // The program's keys as its own screens name them; zugwelt's in English.
  const auto knusp = overlay::help_lines("knusp", overlay::Frontend::window);
  EXPECT_NE(std::find(knusp.begin(), knusp.end(), "  F9              PF9=PAUSE"), knusp.end());
  const auto zugwelt = overlay::program_key_lines("ZUGWELT");
  EXPECT_NE(std::find(zugwelt.begin(), zugwelt.end(), "Del             lift the piece"),
            zugwelt.end());
}

TEST(Paint, TheBoxAndItsTextChangeOnlyTheBox) {
  constexpr int w = 640, h = 400;
  std::vector<std::uint8_t> rgba(w * h * 4, 0);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 0xAA;  // all red
  const std::vector<std::string> lines = {"I"};
  const overlay::Box box = overlay::notice_box(w, h);
  EXPECT_EQ(box.y + box.h, h);
  EXPECT_EQ(box.w, w);
  overlay::paint(rgba, w, h, box, lines, assets::character_rom());
  auto red = [&](int x, int y) { return rgba[static_cast<std::size_t>((y * w + x) * 4)] == 0xAA; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; x += 7) {
      const bool inside = y >= box.y;
      EXPECT_EQ(red(x, y), !inside) << x << "," << y;
    }
  }
  // The letter's pixels are lit where the font has them: the I's stem, its line doubled.
  const auto& font = assets::character_rom();
  int lit = 0, want = 0;
  for (int row = 0; row < overlay::glyph_height; ++row) {
    for (int col = 0; col < overlay::glyph_width; ++col) {
      const int x = box.x + 4 + col, y = box.y + 4 + row;
      want += (font['I' * 8 + row / 2] & (0x80 >> col)) != 0;
      lit += rgba[static_cast<std::size_t>((y * w + x) * 4)] == 0xEE;
    }
  }
  EXPECT_GT(want, 0);
  EXPECT_EQ(lit, want);
  // The overview's box is centred and as large as its lines.
  const overlay::Box help = overlay::help_box({"abc", "abcdef"}, w, h);
  EXPECT_EQ(help.w, 6 * overlay::glyph_width + 8);
  EXPECT_EQ(help.h, 2 * overlay::glyph_height + 8);
  EXPECT_EQ(help.x, (w - help.w) / 2);
}

}  // namespace
