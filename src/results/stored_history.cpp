// SPDX-License-Identifier: Apache-2.0
#include "stored_history.h"

std::vector<TSweepResult> StoredHistory(TResultsStore& store, const TSweepMatch& match,
                                        std::optional<int64_t> before) {
  std::vector<TSweepResult> sweeps;
  for (const int64_t id : store.LatestIds(match, kHistorySweeps, before)) {
    if (std::optional<TSweepResult> sweep = store.Load(id)) {
      sweeps.push_back(std::move(*sweep));
    }
  }
  return sweeps;
}
