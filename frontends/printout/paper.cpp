#include "frontends/printout/paper.h"

#include <algorithm>

#include "frontends/printout/printer_text.h"
#include "pc/printer.h"

namespace printout {

namespace {
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t tab = 9;
constexpr int tab_stop = 8;
constexpr std::uint8_t blank_glyph = 255;
}  // namespace

std::optional<Paper::Strike> Paper::put(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      column_ = 0;
      double_width_ = false;
      return std::nullopt;
    case '\n':
      line_feed();
      return std::nullopt;
    case pc::form_feed:
      if (used_) eject();
      return std::nullopt;
    case double_width_on:
      double_width_ = true;
      return std::nullopt;
    case double_width_off:
      double_width_ = false;
      return std::nullopt;
    case backspace:
      if (column_ > 0) --column_;
      return std::nullopt;
    case tab:
      column_ = std::min(columns, (column_ / tab_stop + 1) * tab_stop);
      return std::nullopt;
    default:
      break;
  }
  if (byte < 32 || byte == 127) return std::nullopt;  // other controls do nothing here
  const int width = double_width_ ? 2 : 1;
  if (column_ + width > columns) {
    // The line is full: the printer goes on at the start of the next one.
    const bool keep = double_width_;
    line_feed();
    double_width_ = keep;
  }
  const Strike strike{byte, column_, line_, width};
  column_ += width;
  used_ = true;
  if (byte == blank_glyph) return std::nullopt;
  return strike;
}

void Paper::finish() {
  if (used_) eject();
}

void Paper::line_feed() {
  column_ = 0;
  double_width_ = false;
  used_ = true;
  if (++line_ >= lines_per_page) eject();
}

void Paper::eject() {
  ++pages_done_;
  line_ = 0;
  column_ = 0;
  used_ = false;
}

}  // namespace printout
