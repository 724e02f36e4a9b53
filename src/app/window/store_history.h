// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "results_store.h"
#include "sweep_history.h"

// The History tab's sweeps from the results store, the SQLite file at `path` that the
// terminal keeps its sweeps in too. The store is opened for each call, so one made or
// mended while the window is open is found, and failures carry the terminal's words.
class TStoreHistory final : public TKeptHistory {
 public:
  // An empty path: there is no data directory, and every call says so.
  explicit TStoreHistory(std::string path) : FPath(std::move(path)) {}

  bool NamesMachines() const override { return false; }
  std::vector<TSweepLine> List() override;
  TSweepResult Load(const std::string& id) override;
  std::vector<std::string> Compare(const std::string& baselineId, const std::string& id) override;
  // A sweep in which nothing was measured is not kept (id empty), as in the terminal.
  std::string Add(const TSweepResult& sweep) override;

 private:
  // Reads with the store open; a failure is "cannot read the results store ...".
  template <typename Read>
  auto Reading(Read read);
  static TSweepResult LoadSweep(TResultsStore& store, const std::string& id);

  std::string FPath;
};
