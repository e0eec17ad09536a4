#include "frontends/terminal/frame.h"

#include <algorithm>
#include <limits>

#include "pc/cp437.h"

namespace terminal {

namespace {

int distance2(render::Rgb a, render::Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The phosphor colours of the monochrome display (as the renderer draws them).
render::Rgb phosphor_colour(render::Phosphor p, bool intense) {
  render::Rgb full;
  switch (p) {
    case render::Phosphor::green:
      full = {0x41, 0xFF, 0x6E};
      break;
    case render::Phosphor::amber:
      full = {0xFF, 0xB0, 0x00};
      break;
    case render::Phosphor::white:
      full = {0xF0, 0xF0, 0xF0};
      break;
  }
  if (intense) return full;
  return {static_cast<std::uint8_t>(full.r * 2 / 3), static_cast<std::uint8_t>(full.g * 2 / 3),
          static_cast<std::uint8_t>(full.b * 2 / 3)};
}

void compose_text(const pc::Machine& m, pc::Ticks now, render::Phosphor phosphor, Frame& f) {
  const pc::Video& v = m.video();
  const bool mono = v.adapter() == pc::Adapter::mono;
  const int cols = v.columns();
  // Terminal cells a character: 40 columns are drawn twice as wide where 80 fit.
  const int width = f.cols < 80 ? 1 : 80 / cols;
  const int left = std::max(0, (f.cols - cols * width) / 2),
            top = std::max(0, (f.rows - pc::text_rows) / 2);
  const std::uint8_t* mem =
      m.memory().data() + pc::linear(v.segment(), v.page_offset(v.shown_page()));
  const auto& colours = render::rgbi_colours();
  const bool blink_off = (render::Renderer::phase(now) & 1) != 0;
  for (int row = 0; row < pc::text_rows && top + row < f.rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const std::uint8_t ch = mem[(row * cols + col) * 2];
      const std::uint8_t attr = mem[(row * cols + col) * 2 + 1];
      Cell c;
      if (mono) {
        const bool reverse = (attr & 0x77) == 0x70;
        const bool invisible = (attr & 0x77) == 0x00;
        c.underline = (attr & 0x07) == 0x01;
        c.fg = reverse || invisible ? render::Rgb{} : phosphor_colour(phosphor, (attr & 0x08) != 0);
        c.bg = reverse ? phosphor_colour(phosphor, false) : render::Rgb{};
      } else {
        c.fg = colours[attr & 0x0F];
        c.bg = colours[(attr >> 4) & 0x07];
      }
      c.ch = pc::cp437::glyph(ch);
      if ((attr & 0x80) && blink_off) {
        c.ch = U' ';
        c.underline = false;
      }
      const WideGlyph wide = width > 1 ? widened(c.ch) : WideGlyph{c.ch, c.ch};
      for (int k = 0; k < width; ++k) {
        const int x = left + col * width + k;
        if (x >= f.cols) break;
        Cell& out = f.at(top + row, x);
        out = c;
        out.ch = k == 0 ? wide.left : wide.right;
      }
    }
  }
  const pc::Cursor cur = v.cursor(v.shown_page());
  int start = v.cursor_start_line();
  if (mono) start = start * 8 / 14;
  f.cursor_row = top + cur.row;
  f.cursor_col = left + cur.column * width;
  f.cursor_visible = v.cursor_visible() && cur.row >= 0 && cur.row < pc::text_rows &&
                     cur.column >= 0 && cur.column < cols && f.cursor_row < f.rows &&
                     f.cursor_col < f.cols && start <= v.cursor_end_line();
  f.cursor_block = start <= 4;
}

void compose_graphics(const pc::Machine& m, Frame& f) {
  const render::GlyphReader reader(m.character_rom());
  const pc::Video& v = m.video();
  const auto& colours = render::rgbi_colours();
  static constexpr std::array<std::array<int, 3>, 2> palettes = {{{2, 4, 6}, {3, 5, 7}}};
  std::array<render::Rgb, 4> map{};
  map[0] = colours[static_cast<std::size_t>(v.background())];
  for (int i = 0; i < 3; ++i) {
    int c = palettes[static_cast<std::size_t>(v.palette())][static_cast<std::size_t>(i)];
    if (v.intense_palette()) c += 8;
    map[static_cast<std::size_t>(i + 1)] = colours[static_cast<std::size_t>(c)];
  }
  const GraphicsGrid grid = graphics_grid(f.cols, f.rows);
  const int left = std::max(0, (f.cols - grid.cols) / 2),
            top = std::max(0, (f.rows - grid.rows) / 2);
  const int cell_w = pc::graphics_width / grid.cols, cell_h = pc::graphics_height / grid.rows;
  const int qw = cell_w / 2, qh = cell_h / 2;
  for (int row = 0; row < grid.rows && top + row < f.rows; ++row) {
    for (int col = 0; col < grid.cols && left + col < f.cols; ++col) {
      std::array<render::Rgb, 4> quarters{};
      for (int q = 0; q < 4; ++q) {
        // A quarter shows its most frequent colour other than the background, so that
        // a thin line or a one-pixel shot stays visible at any size.
        std::array<int, 4> count{};
        const int x0 = col * cell_w + (q & 1) * qw, y0 = row * cell_h + (q >> 1) * qh;
        for (int y = y0; y < y0 + qh; ++y)
          for (int x = x0; x < x0 + qw; ++x) ++count[static_cast<std::size_t>(v.pixel(x, y))];
        int best = 0;
        for (int c = 1; c < 4; ++c)
          if (count[static_cast<std::size_t>(c)] > 0 &&
              (best == 0 ||
               count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(best)]))
            best = c;
        quarters[static_cast<std::size_t>(q)] = map[static_cast<std::size_t>(best)];
      }
      const BlockCell b = best_pair(quarters);
      Cell& out = f.at(top + row, left + col);
      out.ch = quadrant_glyph(b.mask);
      out.fg = b.fg;
      out.bg = b.bg;
    }
  }
  // Text on the graphics screen as characters: a cell that shows a glyph of the font takes
  // the terminal cells it covers, the character in the first and its continuation after.
  const int across = grid.cols / 40, down = grid.rows / pc::text_rows;
  for (int row = 0; row < pc::text_rows; ++row) {
    for (int col = 0; col < 40; ++col) {
      const render::GlyphReader::Cell g = reader.read(m, row, col);
      if (!g.glyph) continue;
      const WideGlyph wide = widened(pc::cp437::glyph(g.code));
      for (int dy = 0; dy < down; ++dy) {
        for (int dx = 0; dx < across; ++dx) {
          const int y = top + row * down + dy, x = left + col * across + dx;
          if (y >= f.rows || x >= f.cols) continue;
          Cell& out = f.at(y, x);
          out.fg = map[static_cast<std::size_t>(g.colour)];
          out.bg = map[0];
          out.ch = dy > 0 ? U' ' : dx == 0 ? wide.left : wide.right;
        }
      }
    }
  }
}

}  // namespace

WideGlyph widened(char32_t c) {
  switch (c) {
    // Lines that leave the cell on the right go on through the second half.
    case U'\u2500':
    case U'\u250C':
    case U'\u2514':
    case U'\u251C':
    case U'\u252C':
    case U'\u2534':
    case U'\u253C':
    case U'\u2553':
    case U'\u2559':
    case U'\u255F':
    case U'\u2565':
    case U'\u2568':
    case U'\u256B':
      return {c, U'\u2500'};
    case U'\u2550':
    case U'\u2554':
    case U'\u255A':
    case U'\u2560':
    case U'\u2566':
    case U'\u2569':
    case U'\u256C':
    case U'\u2552':
    case U'\u2558':
    case U'\u255E':
    case U'\u2564':
    case U'\u2567':
    case U'\u256A':
      return {c, U'\u2550'};
    // Blocks and shades fill both halves as they fill the one cell.
    case U'\u2588':
    case U'\u2580':
    case U'\u2584':
    case U'\u2591':
    case U'\u2592':
    case U'\u2593':
      return {c, c};
    case U'\u258C':
      return {U'\u2588', U' '};
    case U'\u2590':
      return {U' ', U'\u2588'};
    default:
      return {c, U' '};
  }
}

char32_t quadrant_glyph(int mask) {
  static constexpr std::array<char32_t, 16> glyphs = {
      U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
      U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  return glyphs[static_cast<std::size_t>(mask & 15)];
}

BlockCell best_pair(const std::array<render::Rgb, 4>& quarters) {
  std::array<render::Rgb, 4> distinct{};
  int n = 0;
  for (const auto& q : quarters) {
    int i = 0;
    while (i < n && !(distinct[static_cast<std::size_t>(i)] == q)) ++i;
    if (i == n) distinct[static_cast<std::size_t>(n++)] = q;
  }
  int best_a = 0, best_b = n > 1 ? 1 : 0;
  if (n > 2) {
    int best_cost = std::numeric_limits<int>::max();
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        int cost = 0;
        for (const auto& q : quarters)
          cost += std::min(distance2(q, distinct[static_cast<std::size_t>(a)]),
                           distance2(q, distinct[static_cast<std::size_t>(b)]));
        if (cost < best_cost) {
          best_cost = cost;
          best_a = a;
          best_b = b;
        }
      }
    }
  }
  render::Rgb ca = distinct[static_cast<std::size_t>(best_a)],
              cb = distinct[static_cast<std::size_t>(best_b)];
  BlockCell out;
  int quarters_a = 0;
  int mask_b = 0;
  for (int q = 0; q < 4; ++q) {
    const auto& c = quarters[static_cast<std::size_t>(q)];
    if (distance2(c, cb) < distance2(c, ca)) {
      mask_b |= 1 << q;
    } else {
      ++quarters_a;
    }
  }
  if (quarters_a >= 4 - quarters_a) {
    out.bg = ca;
    out.fg = cb;
    out.mask = mask_b;
  } else {
    out.bg = cb;
    out.fg = ca;
    out.mask = ~mask_b & 15;
  }
  if (out.mask == 0) out.fg = out.bg;
  return out;
}

GraphicsGrid graphics_grid(int term_cols, int term_rows) {
  if (term_cols >= 160 && term_rows >= 50) return {160, 50};
  return {80, 25};
}

Frame compose(const pc::Machine& machine, pc::Ticks now, int term_cols, int term_rows,
              render::Phosphor phosphor) {
  Frame f;
  f.cols = std::max(1, term_cols);
  f.rows = std::max(1, term_rows);
  Cell blank;
  blank.fg = {};
  f.cells.assign(static_cast<std::size_t>(f.cols * f.rows), blank);
  if (machine.video().graphics()) {
    compose_graphics(machine, f);
  } else {
    compose_text(machine, now, phosphor, f);
  }
  return f;
}

}  // namespace terminal
