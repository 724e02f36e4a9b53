// SPDX-License-Identifier: Apache-2.0
#include "read_result_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_descriptor.h"
#include "file_kind.h"

namespace {

// Used both before and after the bytes are read, so the two checks give the same words. The shift
// turns bytes into MiB: 16777216 >> 20 is 16.
std::string TooLarge(const std::string& path) {
  return "'" + path + "' is larger than a result file (more than " +
         std::to_string(kMaxResultFileBytes >> 20) + " MiB)";
}

}  // namespace

TResultRead ReadResultFile(const std::string& path) {
  // Non-blocking: opening a FIFO without a writer would wait for one.
  const TFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  // fstat asks about the open descriptor, not the path, so the checks and the read concern one
  // file even if the path is replaced meanwhile.
  if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
    return {std::nullopt, "cannot read '" + path + "': " + std::strerror(errno)};
  }
  if (!S_ISREG(status.st_mode)) {
    return {std::nullopt, NotRegularFile(path, status.st_mode)};
  }
  if (status.st_size > kMaxResultFileBytes) {
    return {std::nullopt, TooLarge(path)};
  }
  // One byte over the bound tells a file that grew since fstat.
  std::string bytes(static_cast<size_t>(kMaxResultFileBytes) + 1, '\0');
  // A read may give fewer bytes than asked, so the loop goes on until the end of the file or a
  // full buffer. A call interrupted by a signal adds 0 and is tried again.
  size_t length = 0;
  while (length < bytes.size()) {
    const ssize_t got = read(file.Get(), bytes.data() + length, bytes.size() - length);
    if (got == 0) {
      break;
    }
    if (got < 0 && errno != EINTR) {
      return {std::nullopt, "cannot read '" + path + "': " + std::strerror(errno)};
    }
    length += got > 0 ? static_cast<size_t>(got) : 0;
  }
  if (length > static_cast<size_t>(kMaxResultFileBytes)) {
    return {std::nullopt, TooLarge(path)};
  }
  // Cuts off the zero bytes that were not filled, which the parser would take as text.
  bytes.resize(length);
  TResultRead read = ResultFromJson(bytes);
  if (!read.Result) {
    read.Error = "'" + path + "' is " + read.Error;
  }
  return read;
}
