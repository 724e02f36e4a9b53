// SPDX-License-Identifier: Apache-2.0
// The results store: every stored sweep of this machine in one SQLite file, shared by
// the processes that write it (a busy timeout, one transaction per sweep). The rollback
// journal, not WAL: a WAL database cannot be read without write access to its directory
// (its shared-memory index is a file beside it), and reading must work on a read-only
// file or mount.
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
  // sweep. Only a store of an older schema, or one left in WAL mode, is brought up to
  // date first, as for writing.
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

 private:
  void OpenForWriting(const std::string& path);

  std::optional<TSqliteDatabase> FDatabase;  // none when there is no store to read
};
