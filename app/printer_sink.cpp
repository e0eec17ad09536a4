#include "app/printer_sink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "pc/cp437.h"

extern char** environ;

namespace app {

namespace {

// The PC's side hands bytes over a line at a time (or this many at most).
constexpr std::size_t batch_size = 4096;
// Bytes waiting for the printer's thread beyond which the PC waits for it. A job is cut at
// its page limit on the PC's side, so only a job that prints over one line again and again
// comes near this.
constexpr std::size_t max_queued_bytes = std::size_t{64} << 20;
constexpr std::string_view cut_line = "*** Druckauftrag nach ";
constexpr std::string_view cut_line_end = " Seiten abgebrochen ***\r\n";

std::string job_stamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "DRUCK-%Y%m%d-%H%M%S", &tm);
  return stamp;
}

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

std::string cannot(const char* what, const std::filesystem::path& path, int error) {
  return std::string("cannot ") + what + " " + path.string() + " (" + std::strerror(error) + ")";
}

// Closes a file and says why it could not be written to the end, if so.
std::optional<std::string> close_file(File& file, const std::filesystem::path& path) {
  std::FILE* f = file.release();
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  if (std::fclose(f) != 0 || failed) return cannot("write", path, failed ? error : errno);
  return std::nullopt;
}

// Runs `lp FILE` and waits for it (it only queues the job). Its messages go to stderr:
// stdout carries nothing but a script's readings.
std::string send_to_lp(const std::string& command, const std::filesystem::path& pdf) {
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

}  // namespace

// The printer thread's side: one job at a time, its text and PDF written as its bytes come.
class Printer::Writer {
 public:
  Writer(const pc::Disk& disk, const PrintSettings& settings, Notify notify)
      : disk_(disk), settings_(settings), notify_(std::move(notify)) {}

  void put(std::string_view bytes) {
    if (!open_) start();
    if (text_) {
      converted_.clear();
      for (const char c : bytes)
        (settings_.append_to ? kept_ : plain_).put(static_cast<std::uint8_t>(c), converted_);
      if (std::fwrite(converted_.data(), 1, converted_.size(), text_.get()) != converted_.size()) {
        text_error_ = cannot("write", text_path_, errno);
        text_.reset();
      }
    }
    if (pdf_)
      for (const char c : bytes) pdf_->put(static_cast<std::uint8_t>(c));
  }

  void end(bool cut) {
    if (!open_) return;
    open_ = false;
    if (text_)
      if (auto error = close_file(text_, text_path_)) text_error_ = *error;
    bool have_pdf = false;
    if (pdf_) {
      try {
        pdf_->finish();
        pdf_.reset();
        if (auto error = close_file(pdf_file_, pdf_path_)) throw std::runtime_error(*error);
        have_pdf = true;
      } catch (const std::runtime_error& e) {
        pdf_.reset();
        pdf_file_.reset();
        pdf_error_ = e.what();
      }
    }
    if (!have_pdf && !pdf_path_.empty()) {
      std::error_code ec;
      std::filesystem::remove(pdf_path_, ec);  // no half PDFs
    }
    std::vector<std::string> went;
    if (!text_error_.empty()) {
      went.push_back(have_pdf ? "the text of a print job could not be written: " + text_error_
                              : "a print job could not be written and is lost: " + text_error_);
    } else if (settings_.append_to) {
      went.push_back("appended to " + settings_.append_to->string());
    } else {
      went.push_back("printed to " + text_path_.string());
    }
    if (have_pdf) went.push_back("as a PDF " + pdf_path_.string());
    if (!pdf_error_.empty()) went.push_back("no PDF: " + pdf_error_);
    if (have_pdf && settings_.lp) went.push_back(send_to_lp(*settings_.lp, pdf_path_));
    if (cut) went.push_back("cut after " + std::to_string(settings_.max_pages) + " pages");
    std::string line;
    for (const std::string& w : went) line += (line.empty() ? "" : ", ") + w;
    if (notify_) notify_(line);
  }

 private:
  // One name for the job's text and PDF, and both files opened.
  void start() {
    open_ = true;
    text_error_.clear();
    pdf_error_.clear();
    pdf_path_.clear();
    const std::string stamp = job_stamp();
    std::string stem = stamp;
    for (int n = 2; disk_.exists(stem + ".txt") || disk_.exists(stem + ".pdf"); ++n)
      stem = stamp + "-" + std::to_string(n);
    const std::filesystem::path dir = disk_.directory();
    if (settings_.append_to) {
      text_path_ = *settings_.append_to;
      text_.reset(std::fopen(text_path_.c_str(), "ab"));
    } else {
      text_path_ = dir / (stem + ".txt");
      text_.reset(std::fopen(text_path_.c_str(), "wbx"));
    }
    if (!text_) text_error_ = cannot("write", text_path_, errno);
    if (!settings_.pdf) return;
    const auto pdf_path = dir / (stem + ".pdf");
    pdf_file_.reset(std::fopen(pdf_path.c_str(), "wbx"));
    if (!pdf_file_) {
      pdf_error_ = cannot("write", pdf_path, errno);
      return;
    }
    pdf_path_ = pdf_path;
    try {
      pdf_ = settings_.pdf([f = pdf_file_.get()](const unsigned char* data, std::size_t length) {
        return std::fwrite(data, 1, length, f) == length;
      });
    } catch (const std::runtime_error& e) {
      pdf_error_ = e.what();
      pdf_file_.reset();
    }
  }

  const pc::Disk& disk_;
  const PrintSettings& settings_;
  Notify notify_;
  printout::PrinterText plain_{false}, kept_{true};
  bool open_ = false;
  File text_, pdf_file_;
  std::filesystem::path text_path_, pdf_path_;
  std::unique_ptr<printout::PdfJob> pdf_;
  std::string text_error_, pdf_error_;
  std::string converted_;
};

Printer::Printer(const pc::Disk& disk, PrintSettings settings, Notify notify)
    : settings_(std::move(settings)),
      writer_(std::make_unique<Writer>(disk, settings_, std::move(notify))),
      thread_([this] { work(); }) {}

Printer::~Printer() {
  end_job();
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Printer::print(std::uint8_t byte) {
  if (cut_) return;
  job_open_ = true;
  if (paper_.pages_done() >= settings_.max_pages && byte != pc::form_feed) {
    // Past the page limit: a closing line on the next page, and nothing more of this job.
    batch_ +=
        std::string(cut_line) + std::to_string(settings_.max_pages) + std::string(cut_line_end);
    cut_ = true;
    hand_over(false);
    return;
  }
  paper_.put(byte);
  batch_ += static_cast<char>(byte);
  if (byte == '\n' || batch_.size() >= batch_size) hand_over(false);
}

void Printer::end_job() {
  if (!job_open_) return;
  hand_over(true);
  paper_ = printout::Paper{};
  cut_ = false;
  job_open_ = false;
}

void Printer::drain() {
  if (!batch_.empty()) hand_over(false);
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void Printer::hand_over(bool ends_job) {
  Chunk chunk{std::move(batch_), ends_job, ends_job && cut_};
  batch_.clear();
  {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [this] { return queued_bytes_ < max_queued_bytes; });
    queued_bytes_ += chunk.bytes.size();
    queue_.push_back(std::move(chunk));
  }
  wake_.notify_one();
}

void Printer::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !queue_.empty() || stop_; });
    if (queue_.empty()) return;
    Chunk chunk = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    if (!chunk.bytes.empty()) writer_->put(chunk.bytes);
    if (chunk.ends_job) writer_->end(chunk.cut);
    lock.lock();
    busy_ = false;
    queued_bytes_ -= chunk.bytes.size();
    space_.notify_one();
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace app
