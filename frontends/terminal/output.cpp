#include "frontends/terminal/output.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pc/cp437.h"

namespace terminal {

namespace {

int distance2(render::Rgb a, render::Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The ANSI number (0-7: black red green yellow blue magenta cyan white) of each PC colour 0-7.
constexpr std::array<int, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};

void append_int(std::string& out, int v) {
  out += std::to_string(v);
}

void colour(std::string& out, ColourMode mode, render::Rgb c, bool background) {
  switch (mode) {
    case ColourMode::truecolour:
      out += background ? ";48;2;" : ";38;2;";
      append_int(out, c.r);
      out += ';';
      append_int(out, c.g);
      out += ';';
      append_int(out, c.b);
      break;
    case ColourMode::palette256:
      out += background ? ";48;5;" : ";38;5;";
      append_int(out, nearest_256(c));
      break;
    case ColourMode::palette16: {
      const int pc = nearest_16(c);
      const int base = pc < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
      out += ';';
      append_int(out, base + ansi_of_pc[static_cast<std::size_t>(pc & 7)]);
      break;
    }
  }
}

}  // namespace

ColourMode detect_colour_mode(const char* colorterm, const char* term) {
  const std::string_view ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return ColourMode::truecolour;
  const std::string_view t = term ? term : "";
  if (t.find("256color") != std::string_view::npos) return ColourMode::palette256;
  return ColourMode::palette16;
}

int nearest_256(render::Rgb c) {
  static constexpr std::array<int, 6> levels = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(levels[static_cast<std::size_t>(i)] - v) <
          std::abs(levels[static_cast<std::size_t>(best)] - v))
        best = i;
    return best;
  };
  const int r = level(c.r), g = level(c.g), b = level(c.b);
  const render::Rgb cube{static_cast<std::uint8_t>(levels[static_cast<std::size_t>(r)]),
                         static_cast<std::uint8_t>(levels[static_cast<std::size_t>(g)]),
                         static_cast<std::uint8_t>(levels[static_cast<std::size_t>(b)])};
  const int cube_index = 16 + 36 * r + 6 * g + b;
  const int grey_step = std::clamp((((c.r + c.g + c.b) / 3) - 8 + 5) / 10, 0, 23);
  const auto gv = static_cast<std::uint8_t>(8 + 10 * grey_step);
  const render::Rgb grey{gv, gv, gv};
  return distance2(grey, c) < distance2(cube, c) ? 232 + grey_step : cube_index;
}

int nearest_16(render::Rgb c) {
  const auto& colours = render::rgbi_colours();
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (distance2(colours[static_cast<std::size_t>(i)], c) <
        distance2(colours[static_cast<std::size_t>(best)], c))
      best = i;
  return best;
}

void Screen::pen(std::string& out, const Cell& c) {
  if (pen_known_ && pen_.fg == c.fg && pen_.bg == c.bg && pen_.underline == c.underline) return;
  out += "\x1b[0";
  if (c.underline) out += ";4";
  colour(out, mode_, c.fg, false);
  colour(out, mode_, c.bg, true);
  out += 'm';
  pen_ = c;
  pen_known_ = true;
}

std::string Screen::update(const Frame& next) {
  std::string out;
  const bool full = !valid_ || shown_.cols != next.cols || shown_.rows != next.rows;
  if (full) {
    pen_known_ = false;
    out += "\x1b[0m\x1b[2J";
  }
  int cur_row = -1, cur_col = -1;  // where the terminal's cursor stands, -1: unknown
  bool drew = false;
  for (int row = 0; row < next.rows; ++row) {
    for (int col = 0; col < next.cols; ++col) {
      const Cell& c = next.at(row, col);
      if (!full && shown_.at(row, col) == c) continue;
      if (!drew) {
        out += "\x1b[?2026h\x1b[?25l";  // draw in one go, the cursor hidden meanwhile
        drew = true;
      }
      if (cur_row != row || cur_col != col) {
        out += "\x1b[";
        append_int(out, row + 1);
        out += ';';
        append_int(out, col + 1);
        out += 'H';
      }
      pen(out, c);
      pc::cp437::append_utf8(out, c.ch);
      cur_row = row;
      cur_col = col + 1 < next.cols ? col + 1 : -1;  // the last column leaves it unsure
    }
  }
  const bool cursor_changed = full || shown_.cursor_visible != next.cursor_visible ||
                              shown_.cursor_row != next.cursor_row ||
                              shown_.cursor_col != next.cursor_col ||
                              shown_.cursor_block != next.cursor_block;
  if (drew || cursor_changed) {
    if (next.cursor_visible) {
      out += "\x1b[";
      append_int(out, next.cursor_row + 1);
      out += ';';
      append_int(out, next.cursor_col + 1);
      out += 'H';
      out += next.cursor_block ? "\x1b[1 q" : "\x1b[3 q";  // blinking block or underline
      out += "\x1b[?25h";
    } else {
      out += "\x1b[?25l";
    }
    if (drew) out += "\x1b[?2026l";
  }
  shown_ = next;
  valid_ = true;
  return out;
}

}  // namespace terminal
