#pragma once
// Where printer output goes: appended to one file, or one dated text file per print job.

#include <filesystem>
#include <string>

#include "pc/disk.h"
#include "pc/printer.h"

namespace app {

// Code page 437 bytes to UTF-8; CR LF (and a lone LF) is one line end. With `keep_controls`
// other control bytes pass as they are; without, the output is plain text: double-width
// printing (code 14, to the line's end or code 20) becomes a blank after each character,
// and the other controls but form feed are left out.
class Cp437ToUtf8 {
 public:
  explicit Cp437ToUtf8(bool keep_controls) : keep_controls_(keep_controls) {}
  void put(std::uint8_t byte, std::string& out);

 private:
  void line_end(std::string& out);
  bool keep_controls_;
  bool pending_cr_ = false;
  bool double_width_ = false;
};

class FilePrinter : public pc::PrinterSink {
 public:
  explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  void print(std::uint8_t byte) override;
  void end_job() override;

 private:
  void flush();
  std::filesystem::path path_;
  Cp437ToUtf8 convert_{true};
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
  Cp437ToUtf8 convert_{false};
  std::string job_;
};

}  // namespace app
