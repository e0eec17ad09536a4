#pragma once
// Where the print head of a dot-matrix printer stands on A4 paper as the printer's bytes
// arrive: 80 columns, 64 lines a page at six lines an inch inside half-inch margins. Code 14
// prints double width to the end of the line (or code 20), a form feed starts a new page
// (a page with nothing on it is not given out), a full line or page goes on to the next,
// CR alone goes back to print over the line again.

#include <cstdint>
#include <optional>

namespace printout {

class Paper {
 public:
  static constexpr int columns = 80;
  static constexpr int lines_per_page = 64;

  // A character to print where the head stands; `width` is 2 for double width.
  struct Strike {
    std::uint8_t code;
    int column, line, width;
  };

  // Moves the head for one byte; a printing byte gives its character's place.
  std::optional<Strike> put(std::uint8_t byte);
  // Ejects the last page if anything was printed or fed on it.
  void finish();
  // Pages given out so far.
  int pages_done() const { return pages_done_; }
  int column() const { return column_; }

 private:
  void line_feed();
  void eject();
  int line_ = 0, column_ = 0;
  int pages_done_ = 0;
  bool double_width_ = false;
  bool used_ = false;  // something was printed or fed on this page
};

}  // namespace printout
