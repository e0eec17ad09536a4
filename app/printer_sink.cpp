#include "app/printer_sink.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>

#include "pc/cp437.h"

namespace app {

namespace {
constexpr std::uint8_t double_width_on = 14;
constexpr std::uint8_t double_width_off = 20;
}  // namespace

void Cp437ToUtf8::line_end(std::string& out) {
  out += '\n';
  double_width_ = false;
}

void Cp437ToUtf8::put(std::uint8_t byte, std::string& out) {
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

FilePrinter::~FilePrinter() { flush(); }

void FilePrinter::print(std::uint8_t byte) {
  convert_.put(byte, buffer_);
  if (byte == '\n' || buffer_.size() > 4096) flush();
}

void FilePrinter::end_job() { flush(); }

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

void JobFilePrinter::print(std::uint8_t byte) { convert_.put(byte, job_); }

void JobFilePrinter::end_job() {
  if (job_.empty()) return;
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "DRUCK-%Y%m%d-%H%M%S", &tm);
  std::string name = std::string(stamp) + ".txt";
  for (int n = 2; disk_.exists(name); ++n) name = std::string(stamp) + "-" + std::to_string(n) + ".txt";
  std::string job;
  job.swap(job_);
  disk_.write(name, job);
  std::cerr << "farnglocke: printed to " << (disk_.directory() / name).string() << "\n";
}

}  // namespace app
