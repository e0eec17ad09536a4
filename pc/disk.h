#pragma once
// The PC's current directory on the host: files named by programs, matched without regard
// to letter case, never outside the directory, rewritten whole or not at all.

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pc/file_system.h"

namespace pc {

class DiskError : public std::runtime_error {
 public:
  enum class Kind { not_found, not_ready, bad_name, disk_full };
  DiskError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class Disk {
 public:
  // Without `files` nothing can be read or written ("disk not ready").
  explicit Disk(std::filesystem::path directory, std::shared_ptr<const FileSystem> files = {})
      : dir_(std::move(directory)), files_(std::move(files)) {}

  const std::filesystem::path& directory() const { return dir_; }
  // True for a plain file name (no path, no device, nothing that leaves the directory).
  static bool valid_name(std::string_view name);
  // The existing file that matches `name` whatever its letter case.
  std::optional<std::filesystem::path> find(std::string_view name) const;
  bool exists(std::string_view name) const { return find(name).has_value(); }
  // Whole contents; throws DiskError.
  std::string read(std::string_view name) const;
  // Replaces or creates the file whole or not at all.
  void write(std::string_view name, std::string_view contents) const;

  // Held while a file is read, changed and written back, so that two processes sharing the
  // directory take turns (an advisory lock on the directory itself).
  class Lock {
   public:
    explicit Lock(std::unique_ptr<FileSystem::DirectoryLock> held) : held_(std::move(held)) {}

   private:
    std::unique_ptr<FileSystem::DirectoryLock> held_;
  };
  Lock lock() const { return Lock(files_ ? files_->lock(dir_) : nullptr); }

 private:
  std::filesystem::path target(std::string_view name) const;
  std::filesystem::path dir_;
  std::shared_ptr<const FileSystem> files_;
};

}  // namespace pc
