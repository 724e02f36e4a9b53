// SPDX-License-Identifier: Apache-2.0
#include "bounded_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_descriptor.h"
#include "file_kind.h"

namespace {

// The shifts round down: 1.5 MiB is shown as "1 MiB", and a bound under 1024 bytes as "0 KiB".
std::string SizeText(int64_t bytes) {
  return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MiB"
                            : std::to_string(bytes >> 10) + " KiB";
}

TFileRead Failed(const std::string& path, int error) {
  return {std::nullopt, error, "cannot read '" + path + "': " + std::strerror(error)};
}

}  // namespace

TFileRead ReadBoundedFile(const std::string& path, int64_t maxBytes, const std::string& kind) {
  const std::string tooLarge =
      "'" + path + "' is larger than " + kind + " (more than " + SizeText(maxBytes) + ")";
  // Non-blocking: opening a FIFO without a writer would wait for one.
  const TFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  // When open fails, fstat is not called, so errno is still the one open set.
  if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
    return Failed(path, errno);
  }
  // A refusal by kind or size leaves Errno 0, which tells it apart from a failed system call.
  if (!S_ISREG(status.st_mode)) {
    return {std::nullopt, 0, NotRegularFile(path, status.st_mode)};
  }
  if (status.st_size > maxBytes) {
    return {std::nullopt, 0, tooLarge};
  }
  // One byte over the bound tells a file that grew since fstat.
  std::string bytes(static_cast<size_t>(maxBytes) + 1, '\0');
  size_t length = 0;
  // A read may return fewer bytes than asked for, so it repeats until the end of the file or a
  // full buffer.
  while (length < bytes.size()) {
    const ssize_t got = read(file.Get(), bytes.data() + length, bytes.size() - length);
    if (got == 0) {
      break;
    }
    if (got < 0 && errno != EINTR) {
      return Failed(path, errno);
    }
    // An interrupted read gave -1 and adds nothing here; the loop then tries again.
    length += got > 0 ? static_cast<size_t>(got) : 0;
  }
  // With a bound of 1024 the buffer holds 1025 bytes: a length of 1024 passes, 1025 is refused.
  if (length > static_cast<size_t>(maxBytes)) {
    return {std::nullopt, 0, tooLarge};
  }
  bytes.resize(length);
  return {std::move(bytes), 0, ""};
}
