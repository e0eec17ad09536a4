#pragma once
// The video services of the BIOS (interrupt 10h): modes, cursor, characters, pixels, palette.

#include <cstdint>

#include "pc/video.h"

namespace pc {

class Machine;

struct CharAttr {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
};

class VideoBios {
 public:
  explicit VideoBios(Machine& machine) : m_(machine) {}

  // Sets a mode and clears its memory. The monochrome adapter knows only mode 7; the colour
  // adapter modes 0-5. Returns false for a mode the adapter does not have.
  bool set_mode(int mode);
  void set_cursor_shape(int start_line, int end_line);
  void set_cursor(int page, int row, int column);  // 0-based
  Cursor cursor(int page) const;
  void set_shown_page(int page);
  // Scrolls a window up (lines 0 clears it), filling with blanks of `attr`.
  void scroll_up(int lines, std::uint8_t attr, int top, int left, int bottom, int right, int page);
  void scroll_down(int lines, std::uint8_t attr, int top, int left, int bottom, int right,
                   int page);
  CharAttr read_char_attr(int page);
  // At the cursor, which stays; `count` copies. In graphics modes `attr` is the colour
  // (bit 7: exclusive-or).
  void write_char_attr(std::uint8_t ch, std::uint8_t attr, int page, int count = 1);
  void write_char(std::uint8_t ch, int page, int count = 1);
  // Teletype output: bell, backspace, line feed and carriage return act; the screen scrolls.
  void teletype(std::uint8_t ch, int page, std::uint8_t graphics_colour = 3);
  void set_background(int colour);  // also the border; in text modes the border
  void set_palette(int palette);
  void write_pixel(int x, int y, std::uint8_t colour);  // bit 7: exclusive-or
  int read_pixel(int x, int y);

  // Direct helpers without cost (the runtime builds its own services on these).
  void put_cell(int page, int row, int column, CharAttr cell);
  CharAttr cell(int page, int row, int column) const;
  void draw_glyph(int row, int column, std::uint8_t ch, std::uint8_t colour);
  void bell();

 private:
  void charge();
  Machine& m_;
};

}  // namespace pc
