// Redrawing only the rows that blink must give the picture a whole redraw gives.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "frontends/render/renderer.h"
#include "pc/machine.h"
#include "pc/video_bios.h"

namespace {

constexpr int row_height = render::picture_height / pc::text_rows;
constexpr std::size_t row_bytes = std::size_t{render::picture_width} * 4 * row_height;

// Middle of the 8-frame cursor phase `n` (the blink attribute changes every second one).
pc::Ticks at_phase(int n) {
  return static_cast<pc::Ticks>((n * render::cursor_blink_frames + 4) * pc::pit_input_hz /
                                pc::refresh_hz);
}

bool same_row(const render::Picture& a, const render::Picture& b, int row) {
  return std::memcmp(a.rgba.data() + static_cast<std::size_t>(row) * row_bytes,
                     b.rgba.data() + static_cast<std::size_t>(row) * row_bytes, row_bytes) == 0;
}

struct Screen {
  pc::Adapter adapter;
  int mode;
};
// Test names show the adapter and the mode, not their bytes.
void PrintTo(const Screen& s, std::ostream* os) {
  *os << (s.adapter == pc::Adapter::mono ? "mono" : "colour") << " mode " << s.mode;
}

class BlinkingRows : public ::testing::TestWithParam<Screen> {};

TEST_P(BlinkingRows, RedrawingThemEqualsAWholeRedraw) {
  pc::Machine m{pc::MachineConfig{.adapter = GetParam().adapter}};
  m.video_bios().set_mode(GetParam().mode);
  pc::Video& v = m.video();
  const int cols = v.columns();
  auto put = [&](int row, int col, std::uint8_t ch, std::uint8_t attr) {
    const auto at = static_cast<std::uint16_t>((row * cols + col) * 2);
    m.memory().write(v.segment(), at, ch);
    m.memory().write(v.segment(), static_cast<std::uint16_t>(at + 1), attr);
  };
  for (int row = 0; row < pc::text_rows; ++row)
    for (int col = 0; col < cols; ++col)
      put(row, col, static_cast<std::uint8_t>('A' + (row + col) % 26), 0x07);
  put(3, 7, 'X', 0x8F);          // blinking
  put(24, cols - 1, 'Y', 0xF1);  // blinking, last cell
  v.set_cursor(0, {12, 30});
  const auto rows = render::Renderer::blinking_rows(m);
  EXPECT_EQ(rows.count(), 3u);
  EXPECT_TRUE(rows[3] && rows[12] && rows[24]);

  render::Renderer r;
  for (int from = 0; from < 4; ++from) {
    render::Picture before, after, patched;
    r.render(m, at_phase(from), before);
    r.render(m, at_phase(from + 1), after);
    EXPECT_NE(before.rgba, after.rgba);  // the cursor at least
    patched = before;
    for (int row = 0; row < pc::text_rows; ++row) {
      if (rows[static_cast<std::size_t>(row)]) {
        r.render_rows(m, at_phase(from + 1), patched, row, row + 1);
      } else {
        EXPECT_TRUE(same_row(before, after, row)) << "row " << row;
      }
    }
    EXPECT_EQ(patched.rgba, after.rgba) << "phase " << from;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BlinkingRows,
                         ::testing::Values(Screen{pc::Adapter::colour, pc::mode_text80},
                                           Screen{pc::Adapter::colour, pc::mode_text40},
                                           Screen{pc::Adapter::mono, pc::mode_mono80}));

TEST(BlinkingRows, HiddenCursorAndGraphicsHaveNone) {
  pc::Machine m{pc::MachineConfig{}};
  m.video_bios().set_mode(pc::mode_text80);
  m.video().set_cursor_shape(0x20, 0);  // hidden
  EXPECT_TRUE(render::Renderer::blinking_rows(m).none());
  m.video_bios().set_mode(pc::mode_graphics320);
  EXPECT_TRUE(render::Renderer::blinking_rows(m).none());
  // In graphics a row is a band of 8 lines, drawn as the whole picture draws it.
  m.video().set_pixel(100, 27, 2);
  render::Picture p, whole;
  p.rgba.assign(p.rgba.size(), 0x11);
  render::Renderer().render_rows(m, 0, p, 3, 4);
  render::Renderer().render(m, 0, whole);
  for (int row = 0; row < pc::text_rows; ++row) {
    const bool drawn = row == 3;
    EXPECT_EQ(same_row(p, whole, row), drawn) << "row " << row;
  }
}

}  // namespace
