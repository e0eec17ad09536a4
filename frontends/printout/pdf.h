#pragma once
// A print job as a dot-matrix printer puts it on A4 paper (see paper.h), written as a PDF
// page by page: the PC's own 8x8 characters in dots, with the job's text laid invisibly
// over the dots so that it can be searched and copied.
//
// The cairo part lives in a plug-in library, loaded when the first job is printed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace printout {

class PdfJob {
 public:
  virtual ~PdfJob() = default;
  virtual void put(std::uint8_t byte) = 0;
  // Ends the last page and the file; throws std::runtime_error when it cannot be made.
  virtual void finish() = 0;
};

// Takes the PDF's bytes as they are made; false when they cannot be kept (the job fails).
using PdfWrite = std::function<bool(const unsigned char* data, std::size_t length)>;

// Starts a job that writes to `write`.
std::unique_ptr<PdfJob> open_pdf(PdfWrite write);
// A whole job as one PDF in memory (small jobs, tests).
std::string pdf_of(std::string_view job);

// What the plug-in library gives: `abi` must equal the loading program's.
struct PdfPlugin {
  const char* abi;
  std::unique_ptr<PdfJob> (*open)(PdfWrite write);
};
inline constexpr const char* pdf_plugin_file = "farnglocke-pdf.so";
inline constexpr const char* pdf_plugin_symbol = "farnglocke_pdf_plugin";

}  // namespace printout
