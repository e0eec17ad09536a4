#pragma once
// Where printer output goes: appended to one file, or one dated text file per print job;
// and every job as a PDF that looks like a dot-matrix printout, sent to `lp` on request.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/printout/printer_text.h"
#include "pc/disk.h"
#include "pc/printer.h"

namespace app {

class FilePrinter : public pc::PrinterSink {
 public:
  explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  void print(std::uint8_t byte) override;
  void end_job() override;

 private:
  void flush();
  std::filesystem::path path_;
  printout::PrinterText convert_{true};
  std::string buffer_;
};

class JobFilePrinter : public pc::PrinterSink {
 public:
  explicit JobFilePrinter(const pc::Disk& disk) : disk_(disk) {}
  ~JobFilePrinter() override;
  void print(std::uint8_t byte) override;
  void end_job() override;

 private:
  const pc::Disk& disk_;
  printout::PrinterText convert_{false};
  std::string job_;
};

// A print job as a dot-matrix printer puts it on A4 paper, as a PDF: the PC's own 8x8
// characters in dots at a fixed pitch, 80 columns and six lines an inch. Code 14 prints
// double width to the end of the line (or code 20), a form feed starts a new page (a page
// with nothing on it is not given out), a full line or page goes on to the next, CR alone
// prints over the line again.
std::string printout_pdf(std::string_view job);

struct PrintSettings {
  // All printed text appended to this file (control bytes kept) instead of a file per job.
  std::optional<std::filesystem::path> append_to;
  // Each job's PDF also sent to the system printer with this command (`lp`).
  std::optional<std::string> lp;
};

// The printer the collection uses: each job (ended by a form feed or the program's end)
// becomes DRUCK-YYYYMMDD-HHMMSS.txt (plain text, unless the text is appended to a file) and
// DRUCK-YYYYMMDD-HHMMSS.pdf in the PC's directory, optionally printed with lp; `notify`
// is told in a line where it went. A job that cannot be written is reported, never thrown.
class Printer : public pc::PrinterSink {
 public:
  using Notify = std::function<void(const std::string&)>;
  Printer(const pc::Disk& disk, PrintSettings settings, Notify notify);
  ~Printer() override;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  void print(std::uint8_t byte) override;
  void end_job() override;

 private:
  std::string send_to_lp(const std::filesystem::path& pdf) const;
  const pc::Disk& disk_;
  PrintSettings settings_;
  Notify notify_;
  std::optional<FilePrinter> file_;
  printout::PrinterText convert_{false};
  std::string text_, raw_;
};

}  // namespace app
