#pragma once
// A print job as the plain UTF-8 text the page offers for download, the same text as the
// desktop's job files: code page 437 translated, CR LF (or a lone LF) one line end,
// double-width printing (code 14, to the line's end or code 20) spelled out with a blank
// after each character, form feed kept, the other control codes left out.

#include <cstdint>
#include <string>

namespace web {

class PlainText {
 public:
  void put(std::uint8_t byte, std::string& out);

 private:
  void line_end(std::string& out);
  bool pending_cr_ = false;
  bool double_width_ = false;
};

}  // namespace web
