// SPDX-License-Identifier: Apache-2.0
#include "read_result_file.h"

#include "bounded_file.h"

// Reads the file within the size limit, then parses it; a read error returns at once, a parse
// error gains the path.
TResultRead ReadResultFile(const std::string& path) {
  const TFileRead file = ReadBoundedFile(path, kMaxResultFileBytes, "a result file");
  if (!file.Bytes) {
    return {std::nullopt, file.Error};
  }
  TResultRead read = ResultFromJson(*file.Bytes);
  if (!read.Result) {
    read.Error = "'" + path + "' is " + read.Error;
  }
  return read;
}
