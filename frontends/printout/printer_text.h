#pragma once
// The printer's byte stream as UTF-8 text: code page 437 translated, CR LF (or a lone LF)
// one line end. With `keep_controls` the other control bytes pass as they are; without,
// the text is plain: double-width printing (code 14, to the line's end or code 20) becomes
// a blank after each character, and the other controls but form feed are left out.

#include <cstdint>
#include <string>

namespace printout {

inline constexpr std::uint8_t double_width_on = 14;
inline constexpr std::uint8_t double_width_off = 20;

class PrinterText {
 public:
  explicit PrinterText(bool keep_controls) : keep_controls_(keep_controls) {}
  void put(std::uint8_t byte, std::string& out);

 private:
  void line_end(std::string& out);
  bool keep_controls_;
  bool pending_cr_ = false;
  bool double_width_ = false;
};

}  // namespace printout
