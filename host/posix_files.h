#pragma once
// The PC's disk on a POSIX file system: rewrites go to a temporary file that is synced and
// renamed over the old one, and the directory's lock is an advisory flock.

#include <memory>

#include "pc/file_system.h"

namespace host {

class PosixFiles final : public pc::FileSystem {
 public:
  std::optional<std::string> read(const std::filesystem::path& file) const override;
  // The temporary files of writers killed midway ("NAME.tmp-PID" of a dead process) in the
  // same directory go first.
  WriteResult write_atomically(const std::filesystem::path& file,
                               std::string_view contents) const override;
  std::unique_ptr<DirectoryLock> lock(const std::filesystem::path& directory) const override;
};

// The host's files, for a machine's disk.
std::shared_ptr<const pc::FileSystem> posix_files();

}  // namespace host
