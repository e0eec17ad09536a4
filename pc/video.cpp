#include "pc/video.h"

namespace pc {

Video::Video(Memory& memory, Adapter adapter)
    : memory_(memory),
      adapter_(adapter),
      mode_(adapter == Adapter::mono ? mode_mono80 : mode_text80) {
  if (adapter_ == Adapter::mono) {
    cursor_start_ = 11;
    cursor_end_ = 12;
  }
  mirror_to_bios_data();
}

int Video::columns() const {
  return (mode_ == mode_text40 || mode_ == mode_text40_grey || graphics()) ? 40 : 80;
}

int Video::pages() const {
  if (adapter_ == Adapter::mono || graphics()) return 1;
  return columns() == 40 ? 8 : 4;
}

std::uint16_t Video::page_bytes() const {
  if (graphics()) return static_cast<std::uint16_t>(colour_video_bytes);
  return columns() == 40 ? 0x800 : 0x1000;
}

int Video::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= graphics_width || y >= graphics_height) return -1;
  const std::uint8_t byte = memory_.read(colour_video_segment, pixel_offset(x, y));
  return (byte >> (6 - 2 * (x & 3))) & 3;
}

void Video::set_pixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= graphics_width || y >= graphics_height) return;
  const std::uint16_t off = pixel_offset(x, y);
  const int shift = 6 - 2 * (x & 3);
  std::uint8_t byte = memory_.read(colour_video_segment, off);
  byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
  memory_.write(colour_video_segment, off, byte);
}

std::uint8_t Video::status(Ticks now) const {
  const double frame_ticks = pit_input_hz / refresh_hz;
  const double line_ticks = frame_ticks / scan_lines_per_frame;
  const double in_frame = static_cast<double>(now % static_cast<Ticks>(frame_ticks));
  const int line = static_cast<int>(in_frame / line_ticks);
  const double in_line = in_frame - line * line_ticks;
  std::uint8_t s = 0;
  if (line >= visible_scan_lines || in_line > line_ticks * 0.8) s |= status_display_off;
  if (line >= vertical_sync_first_line && line < vertical_sync_first_line + vertical_sync_lines)
    s |= status_vertical_retrace;
  return s;
}

void Video::set_mode_registers(int mode) {
  mode_ = mode;
  shown_page_ = 0;
  cursors_ = {};
  cursor_visible_ = true;
  if (adapter_ == Adapter::mono) {
    cursor_start_ = 11;
    cursor_end_ = 12;
  } else {
    cursor_start_ = 6;
    cursor_end_ = 7;
  }
  // Graphics modes start on palette 1 over black; text modes with a black border.
  colour_select_ = graphics() ? 0x20 : 0x00;
  ++register_generation_;
  ++layout_generation_;
  mirror_to_bios_data();
}

void Video::set_shown_page(int page) {
  if (page < 0 || page >= pages()) return;
  shown_page_ = page;
  ++register_generation_;
  ++layout_generation_;
  mirror_to_bios_data();
}

void Video::set_cursor(int page, Cursor c) {
  cursors_[static_cast<std::size_t>(page & 7)] = c;
  ++register_generation_;
  memory_.write(bios_data_segment,
                static_cast<std::uint16_t>(bda::cursor_positions + 2 * (page & 7)),
                static_cast<std::uint8_t>(c.column));
  memory_.write(bios_data_segment,
                static_cast<std::uint16_t>(bda::cursor_positions + 2 * (page & 7) + 1),
                static_cast<std::uint8_t>(c.row));
}

void Video::set_cursor_shape(int start_line, int end_line) {
  cursor_visible_ = (start_line & 0x20) == 0;
  cursor_start_ = start_line & 0x1F;
  cursor_end_ = end_line & 0x1F;
  ++register_generation_;
  memory_.write(bios_data_segment, bda::cursor_shape, static_cast<std::uint8_t>(end_line));
  memory_.write(bios_data_segment, bda::cursor_shape + 1, static_cast<std::uint8_t>(start_line));
}

void Video::set_colour_select(std::uint8_t value) {
  colour_select_ = value;
  ++register_generation_;
  ++layout_generation_;
}

std::bitset<text_rows> Video::rows_changed_since(const DisplayMark& since) const {
  std::bitset<text_rows> rows;
  if (since.layout != layout_generation_) return rows.set();
  if (since.memory == memory_.video_generation()) return rows;
  constexpr int lines_per_band = graphics_height / text_rows;
  for (int row = 0; row < text_rows; ++row) {
    bool changed = false;
    if (graphics()) {
      // A band's even lines lie together in the first half, its odd lines in the second.
      const std::uint32_t band =
          linear(colour_video_segment, 0) +
          static_cast<std::uint32_t>(row * lines_per_band / 2) * graphics_bytes_per_row;
      const std::uint32_t bytes = lines_per_band / 2 * graphics_bytes_per_row;
      changed = memory_.video_changed_since(band, bytes, since.memory) ||
                memory_.video_changed_since(band + graphics_odd_rows_offset, bytes, since.memory);
    } else {
      const auto row_bytes = static_cast<std::uint32_t>(columns() * 2);
      changed = memory_.video_changed_since(
          linear(segment(), page_offset(shown_page_)) + static_cast<std::uint32_t>(row) * row_bytes,
          row_bytes, since.memory);
    }
    rows[static_cast<std::size_t>(row)] = changed;
  }
  return rows;
}

std::bitset<graphics_height> Video::graphics_lines_changed_since(const DisplayMark& since) const {
  std::bitset<graphics_height> lines;
  if (since.layout != layout_generation_ || !graphics()) return lines.set();
  if (since.memory == memory_.video_generation()) return lines;
  for (int y = 0; y < graphics_height; ++y)
    lines[static_cast<std::size_t>(y)] = memory_.video_changed_since(
        linear(colour_video_segment, pixel_offset(0, y)), graphics_bytes_per_row, since.memory);
  return lines;
}

void Video::mirror_to_bios_data() {
  memory_.write(bios_data_segment, bda::video_mode, static_cast<std::uint8_t>(mode_));
  memory_.write16(linear(bios_data_segment, bda::video_columns),
                  static_cast<std::uint16_t>(columns()));
  memory_.write16(linear(bios_data_segment, bda::video_page_size), page_bytes());
  memory_.write16(linear(bios_data_segment, bda::video_page_offset), page_offset(shown_page_));
  memory_.write(bios_data_segment, bda::active_page, static_cast<std::uint8_t>(shown_page_));
}

}  // namespace pc
