#include "host/posix_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>

#include "pc/disk.h"

namespace host {

namespace {

// Closes a file descriptor on every way out.
struct Fd {
  explicit Fd(int descriptor) : fd(descriptor) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

constexpr std::string_view temp_marker = ".tmp-";

// The process id a temporary file's name ends with, or 0.
long temp_owner(const std::string& filename) {
  const auto at = filename.rfind(temp_marker);
  if (at == std::string::npos || at == 0) return 0;
  const std::string digits = filename.substr(at + temp_marker.size());
  if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return 0;
  return std::stol(digits);
}

bool process_alive(long pid) {
#ifdef __EMSCRIPTEN__
  (void)pid;
  return true;  // one process only: nothing to clear up
#else
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

void remove_stale_temporaries(const std::filesystem::path& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string filename = it->path().filename().string();
    const long pid = temp_owner(filename);
    if (pid <= 0 || pid == ::getpid() || process_alive(pid)) continue;
    if (!pc::Disk::valid_name(filename.substr(0, filename.rfind(temp_marker)))) continue;
    std::error_code remove_ec;
    if (it->is_regular_file(remove_ec)) std::filesystem::remove(it->path(), remove_ec);
  }
}

class FlockedDirectory final : public pc::FileSystem::DirectoryLock {
 public:
  explicit FlockedDirectory(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  FlockedDirectory(const FlockedDirectory&) = delete;
  FlockedDirectory& operator=(const FlockedDirectory&) = delete;
  ~FlockedDirectory() override {
    // Released outright: a forked child's copy of the descriptor must not keep holding it.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> PosixFiles::read(const std::filesystem::path& file) const {
  Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return std::nullopt;
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return contents;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
}

pc::FileSystem::WriteResult PosixFiles::write_atomically(const std::filesystem::path& file,
                                                         std::string_view contents) const {
  remove_stale_temporaries(file.parent_path());
  auto temp = file;
  temp += std::string(temp_marker) + std::to_string(::getpid());
  std::error_code ec;
  {
    Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0)
      return errno == ENOSPC || errno == EDQUOT ? WriteResult::disk_full : WriteResult::not_ready;
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
      const ssize_t n = ::write(out.fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // EFBIG: the file-size limit of the process, a full disk to the program.
        const bool full = n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        std::filesystem::remove(temp, ec);
        return full ? WriteResult::disk_full : WriteResult::not_ready;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    if (::fsync(out.fd) != 0) {
      std::filesystem::remove(temp, ec);
      return WriteResult::disk_full;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return WriteResult::not_ready;
  }
  return WriteResult::written;
}

std::unique_ptr<pc::FileSystem::DirectoryLock> PosixFiles::lock(
    const std::filesystem::path& directory) const {
#ifdef __EMSCRIPTEN__
  (void)directory;
  return nullptr;  // one process only: nobody to take turns with
#else
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Without the directory there is nothing to guard; the write itself reports it.
  if (fd < 0) return nullptr;
  return std::make_unique<FlockedDirectory>(fd);
#endif
}

std::shared_ptr<const pc::FileSystem> posix_files() {
  return std::make_shared<const PosixFiles>();
}

}  // namespace host
