#pragma once
// Sequential text files in the PC's current directory.

#include <cstddef>
#include <string>
#include <string_view>

#include "pc/disk.h"

namespace runtime {

class InputFile {
 public:
  InputFile() = default;
  InputFile(std::string contents, std::string name);
  bool eof() const;
  // One comma-separated field: text as it stands up to the comma or line end.
  std::string read_field();
  // A number field: blanks around it skipped.
  double read_number();
  // A whole line, commas included.
  std::string read_line();
  void close();
  bool is_open() const { return open_; }

 private:
  std::string data_;
  std::string name_;
  std::size_t pos_ = 0;
  bool open_ = false;
};

// Collects what is written; the file is replaced whole when it is closed (or destroyed).
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const pc::Disk* disk, std::string name);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Writes text as it stands; write_line ends the line (CR LF).
  void write(std::string_view text);
  void write_line(std::string_view text = "");
  // Writes the file; throws Error (disk full, disk not ready).
  void close();
  bool is_open() const { return disk_ != nullptr; }

 private:
  const pc::Disk* disk_ = nullptr;
  std::string name_;
  std::string data_;
};

}  // namespace runtime
