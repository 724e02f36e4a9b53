// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "results_store.h"
#include "sweep_history.h"

// The History tab's sweeps from the results store, the SQLite file at `path` that the
// terminal keeps its sweeps in too. The store is opened for each call, so one made or
// mended while the window is open is found, and failures carry the terminal's words.
class TStoreHistory final : public TSweepHistory {
 public:
  // An empty path: there is no data directory, and every call says so.
  explicit TStoreHistory(std::string path) : FPath(std::move(path)) {}

  std::vector<TStoredSweep> List() override;
  TSweepResult Load(int64_t id) override;
  std::vector<std::string> Compare(int64_t baselineId, int64_t id) override;
  // A sweep in which nothing was measured is not kept (id 0), as in the terminal.
  int64_t Add(const TSweepResult& sweep) override;

 private:
  // Reads with the store open; a failure is "cannot read the results store ...".
  template <typename Read>
  auto Reading(Read read);
  static TSweepResult LoadSweep(TResultsStore& store, int64_t id);

  std::string FPath;
};
