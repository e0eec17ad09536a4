#include "frontends/terminal/frame.h"

#include <gtest/gtest.h>

#include "assets/font.h"

namespace {

using render::Rgb;

const auto& pal = render::rgbi_colours();

TEST(BlockPair, OneOrTwoColoursAreExact) {
  const auto uniform = terminal::best_pair({pal[1], pal[1], pal[1], pal[1]});
  EXPECT_EQ(uniform.mask, 0);
  EXPECT_EQ(uniform.bg, pal[1]);
  // Three quarters red, one white: red is the background, white the upper right quarter.
  const auto two = terminal::best_pair({pal[4], pal[15], pal[4], pal[4]});
  EXPECT_EQ(two.bg, pal[4]);
  EXPECT_EQ(two.fg, pal[15]);
  EXPECT_EQ(two.mask, 2);
  EXPECT_EQ(terminal::quadrant_glyph(two.mask), U'\u259D');
}

TEST(BlockPair, MoreColoursPairTheNearest) {
  // Red, light red, blue, light blue: reds against blues beats any other pairing.
  const auto four = terminal::best_pair({pal[4], pal[12], pal[1], pal[9]});
  const bool reds_bg = four.bg == pal[4] || four.bg == pal[12];
  EXPECT_EQ(four.mask, reds_bg ? 12 : 3);
  // Black, black, white, light grey: black below... the two light ones share a colour.
  const auto three = terminal::best_pair({pal[0], pal[0], pal[15], pal[7]});
  EXPECT_EQ(three.bg, pal[0]);
  EXPECT_EQ(three.mask, 12);
  EXPECT_EQ(terminal::quadrant_glyph(three.mask), U'\u2584');
}

class Compose : public ::testing::Test {
 protected:
  pc::Machine m{pc::MachineConfig{}};
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    const int cols = m.video().columns();
    const auto at = static_cast<std::uint16_t>((row * cols + col) * 2);
    m.memory().write(pc::colour_video_segment, at, ch);
    m.memory().write(pc::colour_video_segment, static_cast<std::uint16_t>(at + 1), attr);
  }
};

TEST_F(Compose, OnePixelStaysVisibleAt80x25) {
  m.video_bios().set_mode(pc::mode_graphics320);
  m.video().set_pixel(5, 13, 3);
  const terminal::Frame f = terminal::compose(m, 0, 80, 25);
  // Cells of 4x8 pixels: (5,13) is in cell (1,1), its lower left quarter.
  EXPECT_EQ(f.at(1, 1).ch, U'\u2596');
  EXPECT_EQ(f.at(1, 1).fg, pal[7]);  // the mode starts with palette 1: colour 3 is grey
  int lit = 0;
  for (const auto& c : f.cells) lit += c.ch != U' ';
  EXPECT_EQ(lit, 1);
  EXPECT_FALSE(f.cursor_visible);
}

TEST_F(Compose, LargeTerminalGetsTheFinerGridCentred) {
  m.video_bios().set_mode(pc::mode_graphics320);
  m.video().set_pixel(0, 0, 1);
  EXPECT_EQ(terminal::graphics_grid(170, 60).cols, 160);
  const terminal::Frame f = terminal::compose(m, 0, 170, 60);
  EXPECT_EQ(f.at(5, 5).ch, U'\u2598');  // (0,0) in the upper left quarter of the first cell
}

TEST_F(Compose, FortyColumnsTakeTwoCellsACharacter) {
  m.video_bios().set_mode(pc::mode_text40);
  put(0, 0, 'A', 0x1E);
  put(0, 1, 0x84, 0x1E);  // ä
  m.video_bios().set_cursor(0, 3, 2);
  const terminal::Frame f = terminal::compose(m, 0, 80, 25);
  EXPECT_EQ(f.at(0, 0).ch, U'A');
  EXPECT_EQ(f.at(0, 1).ch, U' ');
  EXPECT_EQ(f.at(0, 1).bg, pal[1]);
  EXPECT_EQ(f.at(0, 2).ch, U'ä');
  EXPECT_EQ(f.at(0, 0).fg, pal[14]);
  EXPECT_TRUE(f.cursor_visible);
  EXPECT_EQ(f.cursor_row, 3);
  EXPECT_EQ(f.cursor_col, 4);
}

TEST_F(Compose, BlinkingTextHidesInTheOffPhase) {
  put(0, 0, 'B', 0x8F);
  put(0, 1, 'C', 0x0F);
  const pc::Ticks off = pc::ticks_from_s(render::blink_frames / pc::refresh_hz * 1.5);
  ASSERT_EQ(render::Renderer::phase(off) & 1, 1);
  EXPECT_EQ(terminal::compose(m, 0, 80, 25).at(0, 0).ch, U'B');
  const terminal::Frame f = terminal::compose(m, off, 80, 25);
  EXPECT_EQ(f.at(0, 0).ch, U' ');
  EXPECT_EQ(f.at(0, 1).ch, U'C');
}

TEST_F(Compose, FortyColumnsDrawnWideLeaveNoGapsInLinesAndBlocks) {
  m.video_bios().set_mode(pc::mode_text40);
  const std::uint8_t codes[] = {0xC9, 0xCD, 0xBB, 0xC4, 0xDB, 0xDD, 0xDE, 'X'};  // ╔ ═ ╗ ─ █ ▌ ▐ X
  for (int i = 0; i < 8; ++i) put(0, i, codes[i], 0x07);
  const terminal::Frame f = terminal::compose(m, 0, 80, 25);
  std::u32string row;
  for (int x = 0; x < 16; ++x) row += f.at(0, x).ch;
  EXPECT_EQ(row, U"╔═══╗ ──███  █X ");
}

TEST_F(Compose, FortyColumnsInANarrowTerminalTakeOneCellEach) {
  m.video_bios().set_mode(pc::mode_text40);
  put(0, 0, 'A', 0x07);
  put(0, 39, 'Z', 0x07);
  const terminal::Frame f = terminal::compose(m, 0, 60, 25);
  EXPECT_EQ(f.at(0, 10).ch, U'A');  // 40 columns centred in 60
  EXPECT_EQ(f.at(0, 49).ch, U'Z');
}

TEST(ComposeGraphics, TextOnTheGraphicsScreenIsDrawnAsCharacters) {
  pc::MachineConfig config;
  config.character_rom = assets::character_rom();
  pc::Machine m(config);
  m.video_bios().set_mode(pc::mode_graphics320);
  m.video_bios().draw_glyph(2, 3, 'G', 2);
  m.video_bios().draw_glyph(2, 4, 0xCD, 1);  // ═
  // A cell with a glyph and a stray pixel of another colour is no character: blocks.
  m.video_bios().draw_glyph(2, 5, 'H', 3);
  m.video().set_pixel(5 * 8, 2 * 8, 1);
  const terminal::Frame f = terminal::compose(m, 0, 80, 25);
  EXPECT_EQ(f.at(2, 6).ch, U'G');
  EXPECT_EQ(f.at(2, 7).ch, U' ');
  EXPECT_EQ(f.at(2, 8).ch, U'═');
  EXPECT_EQ(f.at(2, 9).ch, U'═');
  EXPECT_NE(f.at(2, 10).ch, U'H');
  // Palette 1: colour 2 magenta, 1 cyan; the glyph's ground is the background.
  EXPECT_EQ(f.at(2, 6).fg, pal[5]);
  EXPECT_EQ(f.at(2, 8).fg, pal[3]);
  EXPECT_EQ(f.at(2, 6).bg, pal[0]);
  // The finer grid gives a character two rows and four columns.
  const terminal::Frame fine = terminal::compose(m, 0, 160, 50);
  EXPECT_EQ(fine.at(4, 12).ch, U'G');
  EXPECT_EQ(fine.at(5, 12).ch, U' ');
}

}  // namespace
