// SPDX-License-Identifier: Apache-2.0
// The results store: every stored sweep of this machine in one SQLite file, shared by
// the processes that write it (a busy timeout, one transaction per sweep). In WAL mode,
// so that the window, the terminal and the web read while another program stores a
// sweep; where the file system cannot keep WAL's index, on the rollback journal. A store
// in a directory this process cannot write (a read-only mount) is read without WAL's
// readers, as a file that nothing changes meanwhile. What is not a regular file (a FIFO,
// a device) is refused before it is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_database.h"
#include "sweep_line.h"
#include "sweep_result.h"

enum class TStoreAccess {
  // Needs no write access and creates nothing: a store not made yet, or empty, has no
  // sweep. Only a store of an older schema is brought up to date first, as for writing.
  Read,
  // Creates the store and its directory when missing, and brings its schema up to date.
  Write,
};

// Every member throws TStoreError when the store cannot be opened, read or written. It
// reads only what a push sends (History, Load); the front ends read through
// TLocalView (local_view.h).
class TResultsStore {
 public:
  // A file that is not a store of ours (another program's database, any other file) or is
  // a store of a newer schema is refused before anything is written to it.
  explicit TResultsStore(const std::string& path, TStoreAccess access = TStoreAccess::Write);

  int64_t Add(const TSweepResult& result);  // the new sweep's id
  // The sweep as it was added; none when no sweep has the id. Throws when what is stored
  // is not a sound result (see result_checks.h).
  std::optional<TSweepResult> Load(int64_t id);
  std::vector<TSweepLine> History();  // newest stored first
  // Whether there is no store to read: opened for reading, none was made yet.
  bool Empty() const { return !FDatabase; }
  // How another connection reads the file as this one does: without a lock or the WAL's
  // index where none can be made beside it.
  TOpenMode ReadMode() const { return FReadMode; }

 private:
  void OpenForWriting(const std::string& path);

  std::optional<TSqliteDatabase> FDatabase;  // none when there is no store to read
  TOpenMode FReadMode = TOpenMode::ReadOnly;
};
