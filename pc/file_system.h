#pragma once
// The host's files as the PC's disk needs them: whole reads, atomic rewrites and a lock on
// the directory. host/ implements it on the real file system; without one the disk is not
// ready.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

class FileSystem {
 public:
  // Held while a file is read, changed and written back; released when it goes.
  class DirectoryLock {
   public:
    virtual ~DirectoryLock() = default;
  };

  enum class WriteResult { written, not_ready, disk_full };

  virtual ~FileSystem() = default;
  // The whole contents of a file, or nullopt when it cannot be read.
  virtual std::optional<std::string> read(const std::filesystem::path& file) const = 0;
  // Replaces or creates `file` whole or not at all.
  virtual WriteResult write_atomically(const std::filesystem::path& file,
                                       std::string_view contents) const = 0;
  // Waits for the directory's lock; null when there is nothing to lock.
  virtual std::unique_ptr<DirectoryLock> lock(const std::filesystem::path& directory) const = 0;
};

}  // namespace pc
