#include "app/printer_sink.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "assets/font.h"
#include "pc/cp437.h"

extern char** environ;

namespace app {

FilePrinter::~FilePrinter() {
  flush();
}

void FilePrinter::print(std::uint8_t byte) {
  convert_.put(byte, buffer_);
  if (byte == '\n' || buffer_.size() > 4096) flush();
}

void FilePrinter::end_job() {
  flush();
}

void FilePrinter::flush() {
  if (buffer_.empty()) return;
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  out << buffer_;
  if (!out) std::cerr << "farnglocke: cannot write to the printer file " << path_.string() << "\n";
  buffer_.clear();
}

JobFilePrinter::~JobFilePrinter() {
  try {
    end_job();
  } catch (const pc::DiskError& e) {
    std::cerr << "farnglocke: a print job was lost: " << e.what() << "\n";
  }
}

void JobFilePrinter::print(std::uint8_t byte) {
  convert_.put(byte, job_);
}

void JobFilePrinter::end_job() {
  if (job_.empty()) return;
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "DRUCK-%Y%m%d-%H%M%S", &tm);
  std::string name = std::string(stamp) + ".txt";
  for (int n = 2; disk_.exists(name); ++n)
    name = std::string(stamp) + "-" + std::to_string(n) + ".txt";
  std::string job;
  job.swap(job_);
  disk_.write(name, job);
  std::cerr << "farnglocke: printed to " << (disk_.directory() / name).string() << "\n";
}

}  // namespace app

namespace app {

namespace {

// The paper and the print head. A4 portrait in points; 80 columns fill the width inside
// half-inch margins (about 11 characters an inch), six lines an inch.
constexpr double page_width = 595.28;
constexpr double page_height = 841.89;
constexpr double margin = 36.0;
constexpr int columns = 80;
constexpr double cell_width = (page_width - 2 * margin) / columns;
constexpr double line_height = 12.0;
constexpr int lines_per_page = static_cast<int>((page_height - 2 * margin) / line_height);
// Eight dot columns a character; the eight dot rows stand a little apart, as the pins of
// the head do, and each dot is a little wider than the step, so strokes close up.
constexpr double dot_step_x = cell_width / 8;
constexpr double dot_step_y = 1.2;
constexpr double dot_size = 1.05;
constexpr double glyph_top = (line_height - 8 * dot_step_y) / 2;
// Ribbon ink: nearly black, a touch of blue.
constexpr double ink_r = 0.12, ink_g = 0.12, ink_b = 0.17;

constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t tab = 9;

struct CairoDelete {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The print head moving over the paper.
class Sheet {
 public:
  explicit Sheet(cairo_t* cr) : cr_(cr), font_(assets::character_rom()) {
    cairo_set_source_rgb(cr_, ink_r, ink_g, ink_b);
    cairo_set_line_width(cr_, dot_size);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  }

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
        column_ = std::min(columns, (column_ / 8 + 1) * 8);
        return;
      default:
        break;
    }
    if (byte < 32 || byte == 127) return;  // other controls do nothing on this printer
    const int width = double_width_ ? 2 : 1;
    if (column_ + width > columns) {
      // The line is full: the printer goes on at the start of the next one.
      const bool keep = double_width_;
      line_feed();
      double_width_ = keep;
    }
    if (byte != ' ' && byte != 255) strike(byte, width);
    column_ += width;
    used_ = true;
  }

  void finish() {
    if (used_) eject();
  }

 private:
  void line_feed() {
    column_ = 0;
    double_width_ = false;
    used_ = true;
    if (++line_ >= lines_per_page) eject();
  }

  void eject() {
    cairo_show_page(cr_);
    line_ = 0;
    column_ = 0;
    used_ = false;
  }

  // One character: each row of its glyph as strokes over the runs of set dots.
  void strike(std::uint8_t code, int width) {
    const double x0 = margin + column_ * cell_width;
    const double y0 = margin + line_ * line_height + glyph_top;
    for (int row = 0; row < 8; ++row) {
      const unsigned bits =
          font_[static_cast<std::size_t>(code) * 8 + static_cast<std::size_t>(row)];
      const double y = y0 + (row + 0.5) * dot_step_y;
      for (int b = 0; b < 8;) {
        if (!(bits & (0x80u >> b))) {
          ++b;
          continue;
        }
        int e = b;
        while (e + 1 < 8 && (bits & (0x80u >> (e + 1)))) ++e;
        // Double width strikes every dot twice, one step apart.
        const double from = x0 + (width * b + 0.5) * dot_step_x;
        const double to = x0 + (width * e + width - 0.5) * dot_step_x;
        cairo_move_to(cr_, from, y);
        cairo_line_to(cr_, std::max(to, from + 0.01), y);
        b = e + 1;
      }
    }
    cairo_stroke(cr_);
  }

  cairo_t* cr_;
  const std::array<std::uint8_t, 2048>& font_;
  int line_ = 0, column_ = 0;
  bool double_width_ = false;
  bool used_ = false;  // something was printed or fed on this page
};

std::string job_stamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "DRUCK-%Y%m%d-%H%M%S", &tm);
  return stamp;
}

}  // namespace

std::string printout_pdf(std::string_view job) {
  std::string pdf;
  {
    std::unique_ptr<cairo_surface_t, CairoDelete> surface(
        cairo_pdf_surface_create_for_stream(append_to_string, &pdf, page_width, page_height));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "FARNGLOCKE");
    std::unique_ptr<cairo_t, CairoDelete> cr(cairo_create(surface.get()));
    Sheet sheet(cr.get());
    for (const char c : job) sheet.put(static_cast<std::uint8_t>(c));
    sheet.finish();
    cr.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("cannot make the PDF: ") +
                               cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  return pdf;
}

Printer::Printer(const pc::Disk& disk, PrintSettings settings, Notify notify)
    : disk_(disk), settings_(std::move(settings)), notify_(std::move(notify)) {
  if (settings_.append_to) file_.emplace(*settings_.append_to);
}

Printer::~Printer() {
  end_job();
}

void Printer::print(std::uint8_t byte) {
  raw_ += static_cast<char>(byte);
  if (file_) {
    file_->print(byte);
  } else {
    convert_.put(byte, text_);
  }
}

void Printer::end_job() {
  if (raw_.empty()) return;
  std::string raw, text;
  raw.swap(raw_);
  text.swap(text_);
  // One name for the job's text and PDF.
  const std::string stamp = job_stamp();
  std::string stem = stamp;
  for (int n = 2; disk_.exists(stem + ".txt") || disk_.exists(stem + ".pdf"); ++n)
    stem = stamp + "-" + std::to_string(n);
  const std::filesystem::path dir = disk_.directory();
  std::vector<std::string> went;
  try {
    if (file_) {
      file_->end_job();
      went.push_back("appended to " + settings_.append_to->string());
    } else {
      disk_.write(stem + ".txt", text);
      went.push_back("printed to " + (dir / (stem + ".txt")).string());
    }
    disk_.write(stem + ".pdf", printout_pdf(raw));
    went.push_back("as a PDF " + (dir / (stem + ".pdf")).string());
    if (settings_.lp) went.push_back(send_to_lp(dir / (stem + ".pdf")));
  } catch (const pc::DiskError& e) {
    went.push_back("a print job could not be written: " + std::string(e.what()));
  } catch (const std::runtime_error& e) {
    went.push_back("a print job could not be written: " + std::string(e.what()));
  }
  std::string line;
  for (const std::string& w : went) line += (line.empty() ? "" : ", ") + w;
  if (notify_) notify_(line);
}

// Runs `lp FILE` and waits for it (it only queues the job). Its messages go to stderr:
// stdout carries nothing but a script's readings.
std::string Printer::send_to_lp(const std::filesystem::path& pdf) const {
  const std::string command = *settings_.lp;
  const std::string title = pdf.stem().string();
  std::vector<std::string> args = {command, "-t", title, "--", pdf.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, command.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return "not sent to the printer (" + command + ": " + std::strerror(error) + ")";
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "sent to the printer with " + command;
  return "not sent to the printer (" + command + " failed)";
}

}  // namespace app
