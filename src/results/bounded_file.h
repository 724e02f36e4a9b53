// SPDX-License-Identifier: Apache-2.0
// A small file read whole from disk: opened once, without waiting on a FIFO, checked to be
// a regular file of a bounded size before a byte is read, so that a FIFO, a device (a
// link to /dev/zero, say) or a huge file is refused at once instead of blocking or filling
// memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TFileRead {
  std::optional<std::string> Bytes;
  int Errno = 0;      // when Bytes is empty and the file could not be opened or read
  std::string Error;  // when Bytes is empty: one line naming the file
};

// `kind` names what the file should be, for the error of one too large ("a result file").
TFileRead ReadBoundedFile(const std::string& path, int64_t maxBytes, const std::string& kind);
