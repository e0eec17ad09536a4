/*
 * Maps the file names programs give onto one host directory and moves whole files in and out
 * through FileSystem. A name must pass valid_name before it is joined to the directory. read and
 * write then check that the directory is there, so a missing disk is told apart from a missing
 * file. find looks a file up whatever its case, and write reuses that match through target. read
 * and write report failures as DiskError, while find just returns nullopt.
 */
#include "pc/disk.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace pc {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper is undefined for negative values other than EOF, so the casts are needed for
           // bytes above 127 where char is signed.
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool Disk::valid_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char ch : name) {
    // As a signed char, a byte of 128 or more would be negative and be refused by c < 32;
    // unsigned, that test catches control characters alone.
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
  // The exact spelling is tried first, so it wins where the host tells case apart. With README and
  // readme both present, "readme" gives readme, while "ReadMe" gives whichever the directory
  // iterator meets first.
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
  auto contents = files_ ? files_->read(*path) : std::nullopt;
  if (!contents) throw DiskError(DiskError::Kind::not_ready, "disk not ready");
  return std::move(*contents);
}

// Keeps the host's spelling: writing "data.txt" where DATA.TXT exists replaces that file instead
// of adding a second one that differs only in case.
std::filesystem::path Disk::target(std::string_view name) const {
  if (auto existing = find(name)) return *existing;
  return dir_ / std::string(name);
}

void Disk::write(std::string_view name, std::string_view contents) const {
  if (!valid_name(name)) throw DiskError(DiskError::Kind::bad_name, "bad file name");
  std::error_code ec;
  if (!std::filesystem::is_directory(dir_, ec))
    throw DiskError(DiskError::Kind::not_ready, "disk not ready");
  if (!files_) throw DiskError(DiskError::Kind::not_ready, "disk not ready");
  switch (files_->write_atomically(target(name), contents)) {
    case FileSystem::WriteResult::written:
      return;
    case FileSystem::WriteResult::disk_full:
      throw DiskError(DiskError::Kind::disk_full, "disk full");
    case FileSystem::WriteResult::not_ready:
      break;
  }
  throw DiskError(DiskError::Kind::not_ready, "disk not ready");
}

}  // namespace pc
