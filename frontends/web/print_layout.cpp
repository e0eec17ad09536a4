#include "frontends/web/print_layout.h"

#include <algorithm>

#include "frontends/printout/printer_text.h"
#include "pc/printer.h"

namespace web {

namespace {

constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t tab = 9;
constexpr int tab_stop = 8;

// The print head on the current sheet.
class Head {
 public:
  void put(std::uint8_t byte) {
    switch (byte) {
      case '\r':
        column_ = 0;
        double_width_ = false;
        return;
      case '\n':
        line_feed();
        return;
      case pc::form_feed:
        if (used_) eject();
        return;
      case printout::double_width_on:
        double_width_ = true;
        return;
      case printout::double_width_off:
        double_width_ = false;
        return;
      case backspace:
        if (column_ > 0) --column_;
        return;
      case tab:
        column_ = std::min(print_columns, (column_ / tab_stop + 1) * tab_stop);
        return;
      default:
        break;
    }
    if (byte < 32 || byte == 127) return;
    const int width = double_width_ ? 2 : 1;
    if (column_ + width > print_columns) {
      // A full line goes on at the start of the next one, still in the same width.
      const bool keep = double_width_;
      line_feed();
      double_width_ = keep;
    }
    if (byte != ' ' && byte != 255)
      layout_.strikes.push_back({layout_.pages, line_, column_, byte, width});
    column_ += width;
    used_ = true;
  }

  PrintLayout finish() {
    if (used_) eject();
    return std::move(layout_);
  }

 private:
  void line_feed() {
    column_ = 0;
    double_width_ = false;
    used_ = true;
    if (++line_ >= print_lines_per_page) eject();
  }

  void eject() {
    ++layout_.pages;
    line_ = 0;
    column_ = 0;
    used_ = false;
  }

  PrintLayout layout_;
  int line_ = 0, column_ = 0;
  bool double_width_ = false;
  bool used_ = false;  // something was printed or fed on this sheet
};

}  // namespace

PrintLayout lay_out_print_job(std::string_view bytes) {
  Head head;
  for (const char c : bytes) head.put(static_cast<std::uint8_t>(c));
  return head.finish();
}

}  // namespace web
