#include "frontends/terminal/output.h"

#include <gtest/gtest.h>

namespace {

terminal::Frame blank_frame() {
  terminal::Frame f;
  f.cols = 80;
  f.rows = 25;
  f.cells.assign(80 * 25, terminal::Cell{});
  return f;
}

TEST(TerminalOutput, UnchangedFrameWritesNothing) {
  terminal::Screen s(terminal::ColourMode::truecolour);
  terminal::Frame f = blank_frame();
  EXPECT_FALSE(s.update(f).empty());
  EXPECT_EQ(s.update(f), "");
}

TEST(TerminalOutput, OnlyTheChangedCellIsWritten) {
  terminal::Screen s(terminal::ColourMode::truecolour);
  terminal::Frame f = blank_frame();
  s.update(f);
  f.at(10, 20).ch = U'\u2592';
  f.at(10, 20).fg = {0xFF, 0xFF, 0x55};
  const std::string out = s.update(f);
  EXPECT_NE(out.find("\x1b[11;21H"), std::string::npos);
  EXPECT_NE(out.find("38;2;255;255;85"), std::string::npos);
  EXPECT_NE(out.find("\u2592"), std::string::npos);
  EXPECT_LT(out.size(), 80u);
}

TEST(TerminalOutput, ColourModes) {
  using terminal::ColourMode;
  EXPECT_EQ(terminal::detect_colour_mode("truecolor", "xterm"), ColourMode::truecolour);
  EXPECT_EQ(terminal::detect_colour_mode("24bit", nullptr), ColourMode::truecolour);
  EXPECT_EQ(terminal::detect_colour_mode(nullptr, "xterm-256color"), ColourMode::palette256);
  EXPECT_EQ(terminal::detect_colour_mode("", "tmux-256color"), ColourMode::palette256);
  EXPECT_EQ(terminal::detect_colour_mode(nullptr, "xterm"), ColourMode::palette16);
  EXPECT_EQ(terminal::detect_colour_mode(nullptr, nullptr), ColourMode::palette16);
  const auto& pal = render::rgbi_colours();
  EXPECT_EQ(terminal::nearest_256(pal[4]), 124);   // AA0000
  EXPECT_EQ(terminal::nearest_256(pal[8]), 240);   // 555555: a grey
  EXPECT_EQ(terminal::nearest_256(pal[15]), 231);  // white
  for (int i = 0; i < 16; ++i) EXPECT_EQ(terminal::nearest_16(pal[static_cast<std::size_t>(i)]), i);
}

TEST(TerminalOutput, SixteenColoursUseTheAnsiNumbers) {
  terminal::Screen s(terminal::ColourMode::palette16);
  terminal::Frame f = blank_frame();
  f.at(0, 0) = terminal::Cell{U'X', render::rgbi_colours()[14], render::rgbi_colours()[1], false};
  const std::string out = s.update(f);
  EXPECT_NE(out.find("\x1b[0;93;44mX"), std::string::npos);  // yellow on blue
  EXPECT_EQ(out.find("38;2"), std::string::npos);
}

}  // namespace
