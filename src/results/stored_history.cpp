// SPDX-License-Identifier: Apache-2.0
#include "stored_history.h"

std::vector<TSweepResult> StoredHistory(TResultsView& view, const TSweepResult& sweep,
                                        const std::optional<std::string>& before) {
  std::vector<TSweepResult> sweeps;
  for (const std::string& id : view.Latest(MatchOf(sweep), kHistorySweeps, before)) {
    std::optional<THostedSweep> stored = view.Sweep(id);
    if (stored && stored->Result.SchemaVersion == sweep.SchemaVersion) {
      sweeps.push_back(std::move(stored->Result));
    }
  }
  return sweeps;
}
