#pragma once
// The display adapter: colour (text 40/80 columns, 320x200 four colours) or monochrome
// (80x25 text). Holds the registers the picture depends on; the picture itself is in memory.

#include <array>
#include <bitset>
#include <cstdint>

#include "pc/memory.h"
#include "pc/time.h"

namespace pc {

enum class Adapter { colour, mono };

// Video modes of the BIOS.
inline constexpr int mode_text40_grey = 0;
inline constexpr int mode_text40 = 1;
inline constexpr int mode_text80_grey = 2;
inline constexpr int mode_text80 = 3;
inline constexpr int mode_graphics320 = 4;
inline constexpr int mode_graphics320_grey = 5;
inline constexpr int mode_mono80 = 7;

inline constexpr int text_rows = 25;
inline constexpr int graphics_width = 320;
inline constexpr int graphics_height = 200;
inline constexpr std::uint16_t graphics_odd_rows_offset = 0x2000;
inline constexpr int graphics_bytes_per_row = 80;

// Display timing of the colour adapter: 262 scan lines a frame at about 60 frames a second.
inline constexpr double refresh_hz = 59.92;
inline constexpr int scan_lines_per_frame = 262;
inline constexpr int visible_scan_lines = 200;
inline constexpr int vertical_sync_first_line = 224;
inline constexpr int vertical_sync_lines = 16;
// Port 3DAh status bits.
inline constexpr std::uint8_t status_display_off = 0x01;
inline constexpr std::uint8_t status_vertical_retrace = 0x08;

// A moment of the display, to ask later which rows changed since.
struct DisplayMark {
  std::uint64_t memory = 0;  // display memory's change count
  std::uint64_t layout = 0;  // changes of mode, shown page and colours
  bool operator==(const DisplayMark&) const = default;
};

struct Cursor {
  int row = 0;  // 0-based
  int column = 0;
};

class Video {
 public:
  Video(Memory& memory, Adapter adapter);

  Adapter adapter() const { return adapter_; }
  int mode() const { return mode_; }
  bool graphics() const { return mode_ == mode_graphics320 || mode_ == mode_graphics320_grey; }
  bool colour_burst() const {
    return mode_ == mode_text40 || mode_ == mode_text80 || mode_ == mode_graphics320;
  }
  int columns() const;  // text columns: 40 or 80 (40 in the graphics modes)
  int pages() const;
  std::uint16_t segment() const {
    return adapter_ == Adapter::mono ? mono_video_segment : colour_video_segment;
  }
  std::uint16_t page_bytes() const;
  std::uint16_t page_offset(int page) const {
    return static_cast<std::uint16_t>(page * page_bytes());
  }

  int shown_page() const { return shown_page_; }
  Cursor cursor(int page) const { return cursors_[static_cast<std::size_t>(page & 7)]; }
  int cursor_start_line() const { return cursor_start_; }
  int cursor_end_line() const { return cursor_end_; }
  bool cursor_visible() const { return cursor_visible_; }
  std::uint8_t colour_select() const { return colour_select_; }
  int background() const { return colour_select_ & 0x0F; }  // also the border
  int palette() const { return (colour_select_ >> 5) & 1; }
  bool intense_palette() const { return (colour_select_ & 0x10) != 0; }

  // Colour number (0-3) of a graphics pixel, straight from screen memory.
  int pixel(int x, int y) const;
  void set_pixel(int x, int y, int colour);
  static std::uint16_t pixel_offset(int x, int y) {
    return static_cast<std::uint16_t>((y & 1) * graphics_odd_rows_offset +
                                      (y >> 1) * graphics_bytes_per_row + (x >> 2));
  }

  // Port 3DAh: retrace bits follow the virtual time.
  std::uint8_t status(Ticks now) const;

  // Register changes (the video BIOS and ports make them).
  void set_mode_registers(int mode);
  void set_shown_page(int page);
  void set_cursor(int page, Cursor c);
  void set_cursor_shape(int start_line, int end_line);  // bit 5 of start hides the cursor
  void set_colour_select(std::uint8_t value);

  // Changes whenever the picture may have changed: memory or registers.
  std::uint64_t generation() const { return memory_.video_generation() + register_generation_; }
  DisplayMark mark() const { return {memory_.video_generation(), layout_generation_}; }
  // The rows of the shown display (text rows, or bands of 8 graphics lines) whose memory
  // changed after `since`; all of them after a new mode, shown page or colours. The cursor
  // is not counted: it is a register, and who shows it keeps where it was shown.
  std::bitset<text_rows> rows_changed_since(const DisplayMark& since) const;
  // The same for each of the 200 lines of the graphics screen (all of them in text modes).
  std::bitset<graphics_height> graphics_lines_changed_since(const DisplayMark& since) const;

  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }

 private:
  void mirror_to_bios_data();

  Memory& memory_;
  Adapter adapter_;
  int mode_;
  int shown_page_ = 0;
  std::array<Cursor, 8> cursors_{};
  int cursor_start_ = 6;
  int cursor_end_ = 7;
  bool cursor_visible_ = true;
  std::uint8_t colour_select_ = 0;
  std::uint64_t register_generation_ = 0;
  std::uint64_t layout_generation_ = 0;
};

}  // namespace pc
