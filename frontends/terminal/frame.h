#pragma once
// What the terminal should show: a grid of character cells composed from the PC's display.

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/render/renderer.h"
#include "pc/machine.h"

namespace terminal {

struct Cell {
  char32_t ch = U' ';
  render::Rgb fg{0xAA, 0xAA, 0xAA};
  render::Rgb bg{};
  bool underline = false;
  bool operator==(const Cell&) const = default;
};

struct Frame {
  int cols = 0, rows = 0;
  std::vector<Cell> cells;  // row by row
  bool cursor_visible = false;
  int cursor_row = 0, cursor_col = 0;
  bool cursor_block = false;  // else an underline
  Cell& at(int row, int col) { return cells[static_cast<std::size_t>(row * cols + col)]; }
  const Cell& at(int row, int col) const {
    return cells[static_cast<std::size_t>(row * cols + col)];
  }
};

// A character drawn across two terminal cells: itself, then what continues it (a line that
// leaves on the right goes on; a block fills both halves; everything else is followed by a
// blank).
struct WideGlyph {
  char32_t left, right;
};
WideGlyph widened(char32_t c);

// The quadrant block for a mask of lit quarters: 1 upper left, 2 upper right, 4 lower left,
// 8 lower right.
char32_t quadrant_glyph(int mask);

struct BlockCell {
  render::Rgb fg, bg;
  int mask = 0;  // quarters in fg
};
// The two colours that show four quarter colours best (least squared error), and which
// quarters take the first. The colour of most quarters becomes the background.
BlockCell best_pair(const std::array<render::Rgb, 4>& quarters);

// The terminal grid used for the graphics modes: 80x25 cells (4x8 pixels each), or 160x50
// (2x4 pixels) where the terminal is that large.
struct GraphicsGrid {
  int cols, rows;
};
GraphicsGrid graphics_grid(int term_cols, int term_rows);

// Composes the display at virtual time `now` for a terminal of term_cols x term_rows, the
// screen centred. 40-column text takes two cells a character where 80 columns fit, one
// otherwise; text on the graphics screen is drawn as characters.
Frame compose(const pc::Machine& machine, pc::Ticks now, int term_cols, int term_rows,
              render::Phosphor phosphor = render::Phosphor::green);

}  // namespace terminal
