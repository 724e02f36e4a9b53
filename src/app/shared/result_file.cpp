// SPDX-License-Identifier: Apache-2.0
#include "result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "file_descriptor.h"
#include "file_kind.h"
#include "read_result_file.h"

namespace {

constexpr const char* kOnlyResults = "; only a taluvic result file is written over";

// The file begins with SQLite's header string.
bool IsSqliteFile(const std::string& path) {
  static constexpr char kHeader[] = "SQLite format 3";  // and its NUL: 16 bytes
  const TFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  char header[sizeof kHeader] = {};
  return file.Get() >= 0 && read(file.Get(), header, sizeof header) == sizeof header &&
         std::memcmp(header, kHeader, sizeof header) == 0;
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

std::string CannotWrite(const std::string& path, int error) {
  return "cannot write " + Quoted(path) + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno != EINTR) {
      return false;
    }
    data.remove_prefix(written < 0 ? 0 : static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

std::string TResultFile::Directory() const {
  const size_t slash = FPath.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : FPath.substr(0, slash);
}

// A name of its own in the file's directory, hidden, and made with O_EXCL so that nothing
// already there (a link someone placed) is followed.
int TResultFile::CreateTemporary(std::string& temporary) const {
  const size_t slash = FPath.rfind('/');
  const std::string base = slash == std::string::npos ? FPath : FPath.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = Directory() + "/." + base + "." + std::to_string(getpid()) + "." +
                std::to_string(attempt) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

std::string TResultFile::Refusal() const {
  if (FPath.ends_with('/')) {
    return Quoted(FPath) + " names a directory, not a file";
  }
  struct stat status {};
  if (lstat(FPath.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      return NotRegularFile(FPath, status.st_mode);
    }
    if (faccessat(AT_FDCWD, FPath.c_str(), W_OK, AT_EACCESS) != 0) {
      return CannotWrite(FPath, errno);
    }
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      return CannotWrite(FPath, EACCES) + " (the file is read-only)";
    }
    if (IsSqliteFile(FPath)) {
      return Quoted(FPath) + " is an SQLite database (a results store?)" + kOnlyResults;
    }
    if (const TResultRead read = ReadResultFile(FPath); !read.Result) {
      return read.Error + kOnlyResults;
    }
  } else if (errno != ENOENT) {
    return CannotWrite(FPath, errno);
  }
  std::string temporary;
  const TFileDescriptor file(CreateTemporary(temporary));
  if (file.Get() < 0) {
    return "cannot create a file in " + Quoted(Directory()) + ": " + std::strerror(errno);
  }
  unlink(temporary.c_str());
  return {};
}

bool TResultFile::Exists() const {
  struct stat status {};
  return lstat(FPath.c_str(), &status) == 0;
}

std::string TResultFile::Write(std::string_view document) {
  const std::lock_guard lock(FMutex);
  return FClosed ? std::string() : Replace(document);
}

std::string TResultFile::WriteLast(std::string_view document) {
  const std::lock_guard lock(FMutex);
  if (FClosed) {
    return {};
  }
  FClosed = true;
  return Replace(document);
}

std::string TResultFile::Replace(std::string_view document) const {
  // Checked again at each write: what is at the path may have changed since the last.
  struct stat target {};
  const bool exists = lstat(FPath.c_str(), &target) == 0;
  if (!exists && errno != ENOENT) {
    return CannotWrite(FPath, errno);
  }
  if (exists && !S_ISREG(target.st_mode)) {
    return NotRegularFile(FPath, target.st_mode);
  }
  std::string temporary;
  TFileDescriptor file(CreateTemporary(temporary));
  if (file.Get() < 0) {
    return "cannot create a file in " + Quoted(Directory()) + ": " + std::strerror(errno);
  }
  if (exists) {
    // The owner before the mode: a change of owner clears the set-ID bits.
    if (fchown(file.Get(), target.st_uid, target.st_gid) != 0 &&
        fchown(file.Get(), static_cast<uid_t>(-1), target.st_gid) != 0) {
      // Neither owner nor group can be given away (not root, not in the group): the new
      // file stays ours, with the old file's mode below.
    }
  }
  const bool written = (!exists || fchmod(file.Get(), target.st_mode & 07777) == 0) &&
                       WriteAll(file.Get(), document) && fsync(file.Get()) == 0 && file.Close() &&
                       rename(temporary.c_str(), FPath.c_str()) == 0;
  if (!written) {
    const int error = errno;
    unlink(temporary.c_str());
    return CannotWrite(FPath, error);
  }
  return {};
}
