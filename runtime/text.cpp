#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/charset.h"
#include "runtime/runtime.h"

namespace runtime {

namespace {

// Rows 1-24 scroll; row 25 (the function-key line) never does.
constexpr int scroll_rows = 24;
// Moving the whole screen up a line through the BIOS took about a millisecond on the PC.
constexpr pc::Ticks scroll_cost = pc::ticks_from_us(1000);
constexpr int key_line_row = 24;  // 0-based
// A function-key label: its number, a reverse-video name field (blank), one blank.
constexpr int key_label_width = 8;
constexpr std::uint8_t key_number_attr = 0x07;
constexpr std::uint8_t key_name_attr = 0x70;
constexpr int tab_stop = 8;

constexpr std::uint8_t bell_code = 7;
constexpr std::uint8_t tab_code = 9;
constexpr std::uint8_t line_feed_code = 10;
constexpr std::uint8_t return_code = 13;

void check_range(bool ok, const char* statement) {
  if (!ok) throw Error(ErrorCode::value_out_of_range, statement);
}

}  // namespace

// --- Internals ----------------------------------------------------------------------------

std::uint8_t Runtime::attribute() const {
  const int blink = (foreground_ & 16) != 0 ? 0x80 : 0;
  return static_cast<std::uint8_t>((foreground_ & 15) | ((background_ & 7) << 4) | blink);
}

int Runtime::text_page() const {
  return m_.video().graphics() ? 0 : write_page_;
}

void Runtime::put_cell(int row, int column, std::uint8_t ch) {
  pc::Video& v = m_.video();
  if (v.graphics()) {
    m_.video_bios().draw_glyph(row, column, ch,
                               static_cast<std::uint8_t>(graphics_.foreground & 3));
    return;
  }
  const auto off =
      static_cast<std::uint16_t>(v.page_offset(text_page()) + (row * v.columns() + column) * 2);
  const std::uint32_t address = pc::linear(v.segment(), off);
  m_.memory().write(address, ch);
  m_.memory().write(address + 1, attribute());
}

void Runtime::scroll_text() {
  pc::Video& v = m_.video();
  const int cols = v.columns();
  ++scroll_count_;
  m_.charge(scroll_cost);
  if (v.graphics()) {
    m_.video_bios().scroll_up(1, 0, 0, 0, scroll_rows - 1, cols - 1, 0);
    return;
  }
  const std::uint32_t base = pc::linear(v.segment(), v.page_offset(text_page()));
  const auto row_bytes = static_cast<std::size_t>(cols) * 2;
  std::uint8_t* mem = m_.memory().data();
  std::memmove(mem + base, mem + base + row_bytes, row_bytes * (scroll_rows - 1));
  std::uint8_t* last = mem + base + row_bytes * (scroll_rows - 1);
  for (int c = 0; c < cols; ++c) {
    last[2 * c] = ' ';
    last[2 * c + 1] = attribute();
  }
  m_.memory().touch_video(base, static_cast<std::uint32_t>(row_bytes * scroll_rows));
}

void Runtime::advance_line() {
  pending_wrap_ = false;
  pc::Video& v = m_.video();
  pc::Cursor c = v.cursor(text_page());
  c.column = 0;
  if (c.row >= scroll_rows - 1) {
    scroll_text();
    c.row = scroll_rows - 1;
  } else {
    ++c.row;
  }
  v.set_cursor(text_page(), c);
}

void Runtime::emit_char(std::uint8_t ch) {
  if (pending_wrap_) advance_line();
  pc::Video& v = m_.video();
  pc::Cursor c = v.cursor(text_page());
  put_cell(c.row, c.column, ch);
  if (c.column + 1 >= v.columns()) {
    // The cursor stays on the last column until more is printed, so a full line followed
    // by a line end takes one line, and the bottom right cell can be printed unscrolled.
    pending_wrap_ = true;
  } else {
    ++c.column;
    v.set_cursor(text_page(), c);
  }
}

void Runtime::emit_code(std::uint8_t ch) {
  switch (ch) {
    case bell_code:
      beep();
      break;
    case return_code:
    case line_feed_code:
      advance_line();
      break;
    case tab_code: {
      const int column = pending_wrap_ ? width() : m_.video().cursor(text_page()).column;
      const int blanks = tab_stop - column % tab_stop;
      for (int i = 0; i < blanks; ++i) emit_char(' ');
      break;
    }
    default:
      emit_char(ch);
  }
}

void Runtime::emit_item(std::string_view pc_text) {
  const int cols = m_.video().columns();
  const int column = pending_wrap_ ? cols : m_.video().cursor(text_page()).column;
  if (column > 0 && static_cast<int>(pc_text.size()) > cols - column) advance_line();
  for (char ch : pc_text) emit_code(static_cast<std::uint8_t>(ch));
}

void Runtime::emit(std::string_view text) {
  emit_item(to_pc_text(text));
}
void Runtime::emit(int value) {
  emit_item(format_integer(value));
}
void Runtime::emit(long value) {
  emit_item(format_integer(value));
}
void Runtime::emit(float value) {
  emit_item(format_single(value));
}
void Runtime::emit(double value) {
  emit_item(format_single(value));
}
void Runtime::emit(Using u) {
  emit_item(format_using(u.format, u.value));
}

void Runtime::emit(Tab t) {
  const int cols = m_.video().columns();
  const int target = (std::max(t.column, 1) - 1) % cols;  // 0-based
  const int column = pending_wrap_ ? cols : m_.video().cursor(text_page()).column;
  if (column > target) advance_line();
  const int from = column > target ? 0 : column;
  for (int c = from; c < target; ++c) emit_char(' ');
}

void Runtime::emit(Spc s) {
  const int cols = m_.video().columns();
  const int count = s.count > cols ? s.count % cols : std::max(s.count, 0);
  for (int i = 0; i < count; ++i) emit_char(' ');
}

void Runtime::newline() {
  advance_line();
}

void Runtime::tell_overflow() {
  // On a line of its own: a line begun by the program is ended first.
  if (!pending_wrap_ && m_.video().cursor(text_page()).column != 0) newline();
  emit(std::string_view("Überlauf"));
  newline();
}

// --- The printer: a byte stream with CR LF line ends; the printer breaks long lines --------

void Runtime::lemit_item(std::string_view pc_text) {
  for (char ch : pc_text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    m_.printer().write(byte);
    if (byte == return_code || byte == pc::form_feed) {
      printer_column_ = 0;
    } else if (byte >= 32) {
      ++printer_column_;
    }
  }
}

void Runtime::lemit(std::string_view text) {
  lemit_item(to_pc_text(text));
}
void Runtime::lemit(int value) {
  lemit_item(format_integer(value));
}
void Runtime::lemit(long value) {
  lemit_item(format_integer(value));
}
void Runtime::lemit(float value) {
  lemit_item(format_single(value));
}
void Runtime::lemit(double value) {
  lemit_item(format_single(value));
}
void Runtime::lemit(Using u) {
  lemit_item(format_using(u.format, u.value));
}

void Runtime::lemit(Tab t) {
  const int target = std::max(t.column, 1) - 1;
  if (printer_column_ > target) lnewline();
  while (printer_column_ < target) lemit_item(" ");
}

void Runtime::lemit(Spc s) {
  for (int i = 0; i < s.count; ++i) lemit_item(" ");
}

void Runtime::lnewline() {
  lemit_item("\r\n");
}

// --- Modes, clearing, the function-key line ------------------------------------------------

void Runtime::draw_key_line() {
  const int labels = m_.video().columns() / key_label_width;
  for (int k = 0; k < labels; ++k) {
    const std::string number = std::to_string(k + 1);
    for (int i = 0; i < key_label_width; ++i) {
      pc::CharAttr cell{' ', key_number_attr};
      if (i < static_cast<int>(number.size())) {
        cell.ch = static_cast<std::uint8_t>(number[static_cast<std::size_t>(i)]);
      } else if (i < key_label_width - 1) {
        cell.attr = key_name_attr;
      }
      m_.video_bios().put_cell(text_page(), key_line_row, k * key_label_width + i, cell);
    }
  }
}

void Runtime::clear_text_screen() {
  pc::Video& v = m_.video();
  pending_wrap_ = false;
  if (v.graphics()) {
    std::memset(m_.memory().data() + pc::linear(pc::colour_video_segment, 0), 0,
                pc::colour_video_bytes);
    m_.memory().touch_video(pc::linear(pc::colour_video_segment, 0), pc::colour_video_bytes);
  } else {
    const int rows = key_line_ ? scroll_rows : pc::text_rows;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < v.columns(); ++c) put_cell(r, c, ' ');
    if (key_line_) draw_key_line();
  }
  v.set_cursor(text_page(), pc::Cursor{0, 0});
}

void Runtime::set_text_mode(int mode) {
  const pc::Video& v = m_.video();
  const bool hidden = !v.cursor_visible();
  m_.video_bios().set_mode(mode);
  // A hidden cursor stays hidden across the mode change.
  if (hidden) m_.video_bios().set_cursor_shape(v.cursor_start_line() | 0x20, v.cursor_end_line());
  write_page_ = 0;
  width_ = v.columns();
  clear_text_screen();
}

void Runtime::screen_text(bool colour_burst) {
  statement();
  const pc::Video& v = m_.video();
  int mode = pc::mode_mono80;
  if (v.adapter() == pc::Adapter::colour) {
    // The graphics screen's 40 columns carry over into text mode, as on the PC.
    const bool forty = v.graphics() || v.columns() == 40;
    mode = forty ? (colour_burst ? pc::mode_text40 : pc::mode_text40_grey)
                 : (colour_burst ? pc::mode_text80 : pc::mode_text80_grey);
  }
  if (mode != v.mode()) set_text_mode(mode);
}

void Runtime::width(int columns) {
  statement();
  const pc::Video& v = m_.video();
  const bool mono = v.adapter() == pc::Adapter::mono;
  check_range(columns == 80 || (columns == 40 && !mono), "width");
  int mode = pc::mode_mono80;
  if (!mono) {
    const bool burst = v.graphics() || v.colour_burst();
    mode = columns == 40 ? (burst ? pc::mode_text40 : pc::mode_text40_grey)
                         : (burst ? pc::mode_text80 : pc::mode_text80_grey);
  }
  set_text_mode(mode);
}

int Runtime::width() const {
  return m_.video().columns();
}

void Runtime::cls() {
  statement();
  clear_text_screen();
}

void Runtime::key_line(bool on) {
  statement();
  const bool was_on = key_line_;
  key_line_ = on;
  if (on) {
    draw_key_line();
  } else if (was_on && !m_.video().graphics()) {
    for (int c = 0; c < m_.video().columns(); ++c) put_cell(key_line_row, c, ' ');
  }
}

// --- Cursor and colours --------------------------------------------------------------------

void Runtime::locate(int row, int column) {
  statement();
  check_range(row >= 1 && row <= pc::text_rows && column >= 1 && column <= width(), "locate");
  check_range(!(key_line_ && row == pc::text_rows), "locate");
  pending_wrap_ = false;
  m_.video().set_cursor(text_page(), pc::Cursor{row - 1, column - 1});
}

void Runtime::cursor(bool visible) {
  statement();
  const pc::Video& v = m_.video();
  m_.video_bios().set_cursor_shape(v.cursor_start_line() | (visible ? 0 : 0x20),
                                   v.cursor_end_line());
}

void Runtime::cursor_shape(int start_line, int end_line) {
  statement();
  check_range(start_line >= 0 && start_line <= 31 && end_line >= 0 && end_line <= 31, "locate");
  const bool visible = m_.video().cursor_visible();
  m_.video_bios().set_cursor_shape(start_line | (visible ? 0 : 0x20), end_line);
}

void Runtime::color(int foreground, int background) {
  statement();
  check_range(foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15, "color");
  foreground_ = foreground;
  background_ = background & 7;
}

void Runtime::color(int foreground) {
  statement();
  check_range(foreground >= 0 && foreground <= 31, "color");
  foreground_ = foreground;
}

void Runtime::border(int colour) {
  statement();
  check_range(colour >= 0 && colour <= 15, "color");
  // On the graphics screen the border is the background, which has its own service.
  if (!m_.video().graphics()) m_.video_bios().set_background(colour);
}

// --- Pages and reading the screen ----------------------------------------------------------

void Runtime::screen_pages(int write_page, int show_page) {
  statement();
  const int pages = m_.video().pages();
  check_range(write_page >= 0 && write_page < pages && show_page >= 0 && show_page < pages,
              "screen");
  write_page_ = write_page;
  pending_wrap_ = false;
  m_.video_bios().set_shown_page(show_page);
}

int Runtime::screen_char(int row, int column) {
  statement();
  check_range(row >= 1 && row <= pc::text_rows && column >= 1 && column <= width(), "screen");
  pc::Video& v = m_.video();
  if (v.graphics()) {
    // The BIOS matches the cell's pixels against the font at the cursor.
    const pc::Cursor saved = v.cursor(0);
    v.set_cursor(0, pc::Cursor{row - 1, column - 1});
    const pc::CharAttr cell = m_.video_bios().read_char_attr(0);
    v.set_cursor(0, saved);
    return cell.ch;
  }
  return m_.video_bios().cell(text_page(), row - 1, column - 1).ch;
}

int Runtime::screen_attr(int row, int column) {
  statement();
  check_range(row >= 1 && row <= pc::text_rows && column >= 1 && column <= width(), "screen");
  if (m_.video().graphics()) return 0;
  return m_.video_bios().cell(text_page(), row - 1, column - 1).attr;
}

int Runtime::csrlin() {
  statement();
  const int row = m_.video().cursor(text_page()).row;
  if (pending_wrap_) return std::min(row + 1, scroll_rows - 1) + 1;
  return row + 1;
}

int Runtime::pos() {
  statement();
  if (pending_wrap_) return 1;
  return m_.video().cursor(text_page()).column + 1;
}

}  // namespace runtime
