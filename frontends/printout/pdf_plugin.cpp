// The entry of the PDF printout plug-in library.
#include "frontends/printout/pdf.h"

extern "C" __attribute__((visibility("default"))) const printout::PdfPlugin*
farnglocke_pdf_plugin() {
  static constexpr printout::PdfPlugin plugin{FARNGLOCKE_PLUGIN_ABI, &printout::open_pdf};
  return &plugin;
}
