#pragma once
// Where printer output goes: appended to one file, or one dated text file per print job.

#include <filesystem>
#include <string>

#include "pc/disk.h"
#include "pc/printer.h"

namespace app {

// Code page 437 bytes to UTF-8; CR LF (and a lone LF) is one line end, other controls kept.
class Cp437ToUtf8 {
 public:
  void put(std::uint8_t byte, std::string& out);

 private:
  bool pending_cr_ = false;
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
  Cp437ToUtf8 convert_;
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
  Cp437ToUtf8 convert_;
  std::string job_;
};

}  // namespace app
