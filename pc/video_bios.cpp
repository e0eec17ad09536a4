#include "pc/video_bios.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc {

void VideoBios::charge() {
  m_.charge(bios_call_cost);
}

bool VideoBios::set_mode(int mode) {
  Video& v = m_.video();
  const bool mono = v.adapter() == Adapter::mono;
  if (mono ? mode != mode_mono80 : (mode < 0 || mode > mode_graphics320_grey)) return false;
  charge();
  v.set_mode_registers(mode);
  Memory& mem = m_.memory();
  const std::uint32_t base = linear(v.segment(), 0);
  const std::uint32_t size = mono ? mono_video_bytes : colour_video_bytes;
  if (v.graphics()) {
    std::memset(mem.data() + base, 0, size);
  } else {
    for (std::uint32_t i = 0; i < size; i += 2) {
      mem.data()[base + i] = ' ';
      mem.data()[base + i + 1] = 0x07;
    }
  }
  mem.touch_video(base, size);
  return true;
}

void VideoBios::set_cursor_shape(int start_line, int end_line) {
  charge();
  m_.video().set_cursor_shape(start_line, end_line);
}

void VideoBios::set_cursor(int page, int row, int column) {
  charge();
  m_.video().set_cursor(page, Cursor{row, column});
}

Cursor VideoBios::cursor(int page) const {
  return m_.video().cursor(page);
}

void VideoBios::set_shown_page(int page) {
  charge();
  m_.video().set_shown_page(page);
}

void VideoBios::put_cell(int page, int row, int column, CharAttr cell) {
  Video& v = m_.video();
  if (v.graphics()) {
    draw_glyph(row, column, cell.ch, cell.attr);
    return;
  }
  const std::uint16_t off =
      static_cast<std::uint16_t>(v.page_offset(page) + (row * v.columns() + column) * 2);
  m_.memory().write(v.segment(), off, cell.ch);
  m_.memory().write(v.segment(), static_cast<std::uint16_t>(off + 1), cell.attr);
}

CharAttr VideoBios::cell(int page, int row, int column) const {
  const Video& v = m_.video();
  const std::uint16_t off =
      static_cast<std::uint16_t>(v.page_offset(page) + (row * v.columns() + column) * 2);
  return {m_.memory().read(v.segment(), off),
          m_.memory().read(v.segment(), static_cast<std::uint16_t>(off + 1))};
}

void VideoBios::draw_glyph(int row, int column, std::uint8_t ch, std::uint8_t colour) {
  Video& v = m_.video();
  const bool xor_mode = (colour & 0x80) != 0;
  const int c = colour & 3;
  for (int line = 0; line < 8; ++line) {
    const std::uint8_t bits = m_.character_rom()[static_cast<std::size_t>(ch) * 8 + line];
    const int y = row * 8 + line;
    for (int bit = 0; bit < 8; ++bit) {
      const int x = column * 8 + bit;
      const bool lit = (bits & (0x80 >> bit)) != 0;
      if (xor_mode) {
        if (lit) v.set_pixel(x, y, v.pixel(x, y) ^ c);
      } else {
        v.set_pixel(x, y, lit ? c : 0);
      }
    }
  }
}

void VideoBios::scroll_up(int lines, std::uint8_t attr, int top, int left, int bottom, int right,
                          int page) {
  charge();
  Video& v = m_.video();
  const int cols = v.columns();
  bottom = std::min(bottom, text_rows - 1);
  right = std::min(right, cols - 1);
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  if (v.graphics()) {
    for (int row = top; row <= bottom; ++row) {
      for (int y = 0; y < 8; ++y) {
        for (int x = left * 8; x < (right + 1) * 8; ++x) {
          const int src_row = row + lines;
          const int colour = src_row <= bottom ? v.pixel(x, src_row * 8 + y) : (attr & 3);
          v.set_pixel(x, row * 8 + y, colour);
        }
      }
    }
    return;
  }
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const int src_row = row + lines;
      put_cell(page, row, col, src_row <= bottom ? cell(page, src_row, col) : CharAttr{' ', attr});
    }
  }
}

void VideoBios::scroll_down(int lines, std::uint8_t attr, int top, int left, int bottom, int right,
                            int page) {
  charge();
  Video& v = m_.video();
  bottom = std::min(bottom, text_rows - 1);
  right = std::min(right, v.columns() - 1);
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  for (int row = bottom; row >= top; --row) {
    for (int col = left; col <= right; ++col) {
      const int src_row = row - lines;
      if (v.graphics()) continue;
      put_cell(page, row, col, src_row >= top ? cell(page, src_row, col) : CharAttr{' ', attr});
    }
  }
}

CharAttr VideoBios::read_char_attr(int page) {
  charge();
  const Cursor c = m_.video().cursor(page);
  if (m_.video().graphics()) {
    // Match the cell's pixels against the font, as the BIOS does.
    std::array<std::uint8_t, 8> pattern{};
    for (int line = 0; line < 8; ++line) {
      std::uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (m_.video().pixel(c.column * 8 + bit, c.row * 8 + line) != 0)
          bits |= static_cast<std::uint8_t>(0x80 >> bit);
      pattern[static_cast<std::size_t>(line)] = bits;
    }
    for (int ch = 0; ch < 128; ++ch)
      if (std::memcmp(&m_.character_rom()[static_cast<std::size_t>(ch) * 8], pattern.data(), 8) ==
          0)
        return {static_cast<std::uint8_t>(ch), 0};
    return {0, 0};
  }
  return cell(page, c.row, c.column);
}

void VideoBios::write_char_attr(std::uint8_t ch, std::uint8_t attr, int page, int count) {
  charge();
  const Cursor c = m_.video().cursor(page);
  const int cols = m_.video().columns();
  int pos = c.row * cols + c.column;
  for (int i = 0; i < count && pos < text_rows * cols; ++i, ++pos)
    put_cell(page, pos / cols, pos % cols, {ch, attr});
}

void VideoBios::write_char(std::uint8_t ch, int page, int count) {
  charge();
  const Cursor c = m_.video().cursor(page);
  const int cols = m_.video().columns();
  int pos = c.row * cols + c.column;
  for (int i = 0; i < count && pos < text_rows * cols; ++i, ++pos) {
    const int row = pos / cols, col = pos % cols;
    if (m_.video().graphics()) {
      draw_glyph(row, col, ch, 3);
    } else {
      put_cell(page, row, col, {ch, cell(page, row, col).attr});
    }
  }
}

void VideoBios::bell() {
  Speaker& s = m_.speaker();
  const Ticks start = m_.now();
  const Ticks end = start + ticks_from_ms(bell_duration_ms);
  s.schedule(start, end, bell_hz);
  m_.wait_until(end);
}

void VideoBios::teletype(std::uint8_t ch, int page, std::uint8_t graphics_colour) {
  charge();
  Video& v = m_.video();
  Cursor c = v.cursor(page);
  const int cols = v.columns();
  switch (ch) {
    case bell_char:
      bell();
      return;
    case 8:
      if (c.column > 0) --c.column;
      break;
    case 10:
      ++c.row;
      break;
    case 13:
      c.column = 0;
      break;
    default:
      if (v.graphics()) {
        draw_glyph(c.row, c.column, ch, graphics_colour);
      } else {
        put_cell(page, c.row, c.column, {ch, cell(page, c.row, c.column).attr});
      }
      if (++c.column >= cols) {
        c.column = 0;
        ++c.row;
      }
      break;
  }
  if (c.row >= text_rows) {
    c.row = text_rows - 1;
    const std::uint8_t attr = v.graphics() ? 0 : cell(page, c.row, c.column).attr;
    scroll_up(1, attr, 0, 0, text_rows - 1, cols - 1, page);
  }
  v.set_cursor(page, c);
}

void VideoBios::set_background(int colour) {
  charge();
  Video& v = m_.video();
  v.set_colour_select(static_cast<std::uint8_t>((v.colour_select() & 0xE0) | (colour & 0x1F)));
}

void VideoBios::set_palette(int palette) {
  charge();
  Video& v = m_.video();
  v.set_colour_select(static_cast<std::uint8_t>((v.colour_select() & 0xDF) | ((palette & 1) << 5)));
}

void VideoBios::write_pixel(int x, int y, std::uint8_t colour) {
  charge();
  Video& v = m_.video();
  if (colour & 0x80) {
    const int old = v.pixel(x, y);
    if (old >= 0) v.set_pixel(x, y, old ^ (colour & 3));
  } else {
    v.set_pixel(x, y, colour & 3);
  }
}

int VideoBios::read_pixel(int x, int y) {
  charge();
  return m_.video().pixel(x, y);
}

}  // namespace pc
