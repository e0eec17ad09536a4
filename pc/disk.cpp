#include "pc/disk.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace pc {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Closes a file descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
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

}  // namespace

Disk::Lock::Lock(const std::filesystem::path& directory) {
#ifndef __EMSCRIPTEN__
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Without the directory there is nothing to guard; the write itself reports it.
  if (fd_ >= 0) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
#else
  (void)directory;
#endif
}

Disk::Lock::~Lock() {
  if (fd_ < 0) return;
  // Released outright: a forked child's copy of the descriptor must not keep holding it.
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

bool Disk::valid_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      return false;
  }
  return name.front() != '.';
}

std::optional<std::filesystem::path> Disk::find(std::string_view name) const {
  if (!valid_name(name)) return std::nullopt;
  std::error_code ec;
  const auto exact = dir_ / std::string(name);
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    if (same_name(it->path().filename().string(), name) && it->is_regular_file(ec))
      return it->path();
  }
  return std::nullopt;
}

std::string Disk::read(std::string_view name) const {
  if (!valid_name(name)) throw DiskError(DiskError::Kind::bad_name, "bad file name");
  std::error_code ec;
  if (!std::filesystem::is_directory(dir_, ec))
    throw DiskError(DiskError::Kind::not_ready, "disk not ready");
  const auto path = find(name);
  if (!path) {
    // Something of that name that is no plain file (a folder, say) cannot be read either.
    for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (same_name(it->path().filename().string(), name))
        throw DiskError(DiskError::Kind::not_ready, "disk not ready");
    }
    throw DiskError(DiskError::Kind::not_found, "file not found");
  }
  // A file that is there but cannot be read (no permission, a read error) is not a missing
  // file: the program must not go on as if there were none and overwrite it later.
  std::ifstream in(*path, std::ios::binary);
  if (!in) throw DiskError(DiskError::Kind::not_ready, "disk not ready");
  std::string contents(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  if (in.bad()) throw DiskError(DiskError::Kind::not_ready, "disk not ready");
  return contents;
}

void Disk::remove_stale_temporaries() const {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string filename = it->path().filename().string();
    const long pid = temp_owner(filename);
    if (pid <= 0 || pid == ::getpid() || process_alive(pid)) continue;
    if (!valid_name(filename.substr(0, filename.rfind(temp_marker)))) continue;
    std::error_code remove_ec;
    if (it->is_regular_file(remove_ec)) std::filesystem::remove(it->path(), remove_ec);
  }
}

std::filesystem::path Disk::target(std::string_view name) const {
  if (auto existing = find(name)) return *existing;
  return dir_ / std::string(name);
}

void Disk::write(std::string_view name, std::string_view contents) const {
  if (!valid_name(name)) throw DiskError(DiskError::Kind::bad_name, "bad file name");
  std::error_code ec;
  if (!std::filesystem::is_directory(dir_, ec))
    throw DiskError(DiskError::Kind::not_ready, "disk not ready");
  remove_stale_temporaries();
  const auto final_path = target(name);
  auto temp = final_path;
  temp += std::string(temp_marker) + std::to_string(::getpid());
  {
    Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
      if (errno == ENOSPC || errno == EDQUOT)
        throw DiskError(DiskError::Kind::disk_full, "disk full");
      throw DiskError(DiskError::Kind::not_ready, "disk not ready");
    }
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
      const ssize_t n = ::write(out.fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // EFBIG: the file-size limit of the process, a full disk to the program.
        const bool full = n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        std::filesystem::remove(temp, ec);
        throw DiskError(full ? DiskError::Kind::disk_full : DiskError::Kind::not_ready,
                        full ? "disk full" : "disk not ready");
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    if (::fsync(out.fd) != 0) {
      std::filesystem::remove(temp, ec);
      throw DiskError(DiskError::Kind::disk_full, "disk full");
    }
  }
  std::filesystem::rename(temp, final_path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw DiskError(DiskError::Kind::not_ready, "disk not ready");
  }
}

}  // namespace pc
