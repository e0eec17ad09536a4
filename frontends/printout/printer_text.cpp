#include "frontends/printout/printer_text.h"

#include "pc/cp437.h"
#include "pc/printer.h"

namespace printout {

void PrinterText::line_end(std::string& out) {
  out += '\n';
  double_width_ = false;
}

void PrinterText::put(std::uint8_t byte, std::string& out) {
  if (pending_cr_) {
    pending_cr_ = false;
    if (byte == '\n') {
      line_end(out);
      return;
    }
    if (keep_controls_) out += '\r';
    double_width_ = false;
  }
  if (byte == '\r') {
    pending_cr_ = true;
    return;
  }
  if (byte == '\n') {
    line_end(out);
    return;
  }
  if (byte < 32 || byte == 127) {
    if (keep_controls_) {
      out += static_cast<char>(byte);
    } else if (byte == double_width_on) {
      double_width_ = true;
    } else if (byte == double_width_off) {
      double_width_ = false;
    } else if (byte == pc::form_feed) {
      out += static_cast<char>(byte);
    }
    return;
  }
  pc::cp437::append_utf8(out, pc::cp437::text(byte));
  if (double_width_ && !keep_controls_) out += ' ';
}

}  // namespace printout
