// SPDX-License-Identifier: Apache-2.0
// The result file, written so that a reader never sees half of it and nothing else is
// destroyed.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

// Each write goes to a new temporary file in the file's directory and replaces the file by
// rename: the file is the old whole document or the new one, never a mix. Only a new path
// or a result file of ours is written; anything else at the path (a directory, a device, a
// FIFO, a socket, a symbolic link, a results store, any file that is not our result JSON)
// is refused, never replaced. A file that exists keeps its mode
// and, where the user may set it, its owner and group.
class TResultFile {
 public:
  explicit TResultFile(std::string path) : FPath(std::move(path)) {}

  // Why the file cannot be written, checked before the sweep: what the path is, or the
  // system's reason ("Permission denied"); empty when it can be. A file without any write
  // permission is refused even for root, who could write it: its mode says not to.
  std::string Refusal() const;
  bool Exists() const;
  // Replaces the file with the document; returns the reason of a failure, empty on success.
  // Any thread may write; writes never overlap. After a last write nothing more is written.
  std::string Write(std::string_view document);
  std::string WriteLast(std::string_view document);

 private:
  std::string Directory() const;
  // A new temporary file's descriptor, or -1 with errno set.
  int CreateTemporary(std::string& temporary) const;
  std::string Replace(std::string_view document) const;

  std::string FPath;
  std::mutex FMutex;
  bool FClosed = false;  // guarded by FMutex
};
