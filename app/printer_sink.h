#pragma once
// Where printer output goes: appended to one file, or one dated text file per print job;
// and every job as a PDF that looks like a dot-matrix printout, sent to `lp` on request.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "frontends/printout/paper.h"
#include "frontends/printout/pdf.h"
#include "frontends/printout/printer_text.h"
#include "pc/disk.h"
#include "pc/printer.h"

namespace app {

struct PrintSettings {
  // All printed text appended to this file (control bytes kept) instead of a file per job.
  std::optional<std::filesystem::path> append_to;
  // Each job's PDF also sent to the system printer with this command (`lp`).
  std::optional<std::string> lp;
  // Starts a job's PDF; may throw std::runtime_error (the job then has none, and says why).
  // Without it no PDFs are made.
  std::function<std::unique_ptr<printout::PdfJob>(printout::PdfWrite)> pdf;
  // A job longer than this is cut, with a closing line that says so.
  int max_pages = 1000;
};

// The printer the collection uses: each job (ended by a form feed or the program's end)
// becomes DRUCK-YYYYMMDD-HHMMSS.txt (plain text, unless the text is appended to a file) and
// DRUCK-YYYYMMDD-HHMMSS.pdf in the PC's directory, optionally printed with lp.
//
// The files are written as the job comes, on a thread of the printer's own, so the PC never
// waits for the PDF. `notify` is told in one line where each job went (its files, or that it
// was lost and why, and what lp did); it is called on the printer's thread. A job that
// cannot be written is reported, never thrown. Every job handed over is finished before the
// printer goes.
class Printer : public pc::PrinterSink {
 public:
  using Notify = std::function<void(const std::string&)>;
  Printer(const pc::Disk& disk, PrintSettings settings, Notify notify);
  ~Printer() override;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  void print(std::uint8_t byte) override;
  void end_job() override;
  // Waits until everything printed so far is in the files (and ended jobs are told).
  void drain();

 private:
  struct Chunk {
    std::string bytes;
    bool ends_job = false;
    bool cut = false;  // the job was cut at the page limit
  };
  class Writer;
  void hand_over(bool ends_job);
  void work();

  PrintSettings settings_;
  // The PC's side: the paper's pages counted, so that a job is cut without waiting.
  std::string batch_;
  printout::Paper paper_;
  bool cut_ = false;
  bool job_open_ = false;
  // Between the two sides.
  std::mutex mutex_;
  std::condition_variable wake_, space_, idle_;
  std::deque<Chunk> queue_;
  std::size_t queued_bytes_ = 0;
  bool busy_ = false, stop_ = false;
  std::unique_ptr<Writer> writer_;  // the printer thread's side
  std::thread thread_;
};

}  // namespace app
