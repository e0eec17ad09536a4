#include "runtime/files.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/runtime.h"

namespace runtime {

namespace {

// A DOS end-of-file mark ends the text.
constexpr char end_of_file_mark = '\x1A';

Error disk_error(const pc::DiskError& e, std::string_view statement) {
  switch (e.kind()) {
    case pc::DiskError::Kind::not_found:
      return Error(ErrorCode::file_not_found, statement);
    case pc::DiskError::Kind::bad_name:
      return Error(ErrorCode::bad_file_name, statement);
    case pc::DiskError::Kind::disk_full:
      return Error(ErrorCode::disk_full, statement);
    case pc::DiskError::Kind::not_ready:
      break;
  }
  return Error(ErrorCode::disk_not_ready, statement);
}

bool line_end(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

// --- InputFile ----------------------------------------------------------------------------

InputFile::InputFile(std::string contents, std::string name)
    : data_(std::move(contents)), name_(std::move(name)), open_(true) {
  const auto mark = data_.find(end_of_file_mark);
  if (mark != std::string::npos) data_.resize(mark);
}

bool InputFile::eof() const {
  return pos_ >= data_.size();
}

std::string InputFile::read_field() {
  if (!open_ || eof()) throw Error(ErrorCode::input_past_end, "input");
  std::size_t end = pos_;
  while (end < data_.size() && data_[end] != ',' && !line_end(data_[end])) ++end;
  std::string field = data_.substr(pos_, end - pos_);
  pos_ = end;
  if (pos_ < data_.size() && data_[pos_] == ',') {
    ++pos_;
  } else if (pos_ < data_.size()) {
    // CR LF, LF or CR alone ends the line.
    if (data_[pos_] == '\r') ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  }
  return field;
}

double InputFile::read_number() {
  return val(read_field());
}

std::string InputFile::read_line() {
  if (!open_ || eof()) throw Error(ErrorCode::input_past_end, "line input");
  std::size_t end = pos_;
  while (end < data_.size() && !line_end(data_[end])) ++end;
  std::string line = data_.substr(pos_, end - pos_);
  pos_ = end;
  if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
  if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  return line;
}

void InputFile::close() {
  open_ = false;
  data_.clear();
  pos_ = 0;
}

// --- OutputFile ---------------------------------------------------------------------------

OutputFile::OutputFile(const pc::Disk* disk, std::string name)
    : disk_(disk), name_(std::move(name)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : disk_(std::exchange(other.disk_, nullptr)),
      name_(std::move(other.name_)),
      data_(std::move(other.data_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (disk_) {
      // The file this one held is written as on destruction.
      try {
        close();
      } catch (const Error&) {
      }
    }
    disk_ = std::exchange(other.disk_, nullptr);
    name_ = std::move(other.name_);
    data_ = std::move(other.data_);
  }
  return *this;
}

OutputFile::~OutputFile() {
  // A file the program never closed is written when it goes; nobody is left to hear of a
  // failure, and the old contents stay whole.
  try {
    close();
  } catch (const Error&) {
  }
}

void OutputFile::write(std::string_view text) {
  if (disk_) data_ += text;
}

void OutputFile::write_line(std::string_view text) {
  write(text);
  write("\r\n");
}

void OutputFile::close() {
  if (!disk_) return;
  const pc::Disk* disk = std::exchange(disk_, nullptr);
  std::string contents = std::move(data_);
  data_.clear();
  try {
    disk->write(name_, contents);
  } catch (const pc::DiskError& e) {
    throw disk_error(e, "close");
  }
}

// --- Opening ------------------------------------------------------------------------------

InputFile Runtime::open_input(std::string_view name) {
  statement();
  m_.charge(pc::dos_call_cost);
  try {
    return InputFile(m_.disk().read(name), std::string(name));
  } catch (const pc::DiskError& e) {
    throw disk_error(e, "open");
  }
}

OutputFile Runtime::open_output(std::string_view name) {
  statement();
  m_.charge(pc::dos_call_cost);
  // The file is written whole when it is closed; a name or directory that cannot work is
  // reported here, where the program opens it.
  if (!pc::Disk::valid_name(name)) throw Error(ErrorCode::bad_file_name, "open");
  std::error_code ec;
  if (!std::filesystem::is_directory(m_.disk().directory(), ec))
    throw Error(ErrorCode::disk_not_ready, "open");
  return OutputFile(&m_.disk(), std::string(name));
}

void Runtime::copy_file(std::string_view from, std::string_view to) {
  statement();
  m_.charge(pc::dos_call_cost);
  try {
    m_.disk().write(to, m_.disk().read(from));
  } catch (const pc::DiskError& e) {
    throw disk_error(e, "copy");
  }
}

pc::Disk::Lock Runtime::lock_directory() {
  statement();
  return m_.disk().lock();
}

}  // namespace runtime
