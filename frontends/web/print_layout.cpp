#include "frontends/web/print_layout.h"

#include "frontends/printout/paper.h"

namespace web {

// The head moves as on the PDF's paper; blanks leave no ink, so they give no strike.
PrintLayout lay_out_print_job(std::string_view bytes) {
  printout::Paper paper;
  PrintLayout layout;
  for (const char c : bytes) {
    const auto strike = paper.put(static_cast<std::uint8_t>(c));
    // A full page is ejected before the strike that goes on to the next one.
    if (strike && strike->code != ' ')
      layout.strikes.push_back(
          {paper.pages_done(), strike->line, strike->column, strike->code, strike->width});
  }
  paper.finish();
  layout.pages = paper.pages_done();
  return layout;
}

}  // namespace web
