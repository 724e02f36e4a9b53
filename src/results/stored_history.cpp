// SPDX-License-Identifier: Apache-2.0
#include "stored_history.h"

// Takes the newest ids from the store and checks the schema only after loading. Sweeps of another
// schema therefore use up places, and fewer than kHistorySweeps may return.
std::vector<TSweepResult> StoredHistory(TResultsStore& store, const TSweepMatch& match,
                                        int32_t schemaVersion, std::optional<int64_t> before) {
  std::vector<TSweepResult> sweeps;
  for (const int64_t id : store.LatestIds(match, kHistorySweeps, before)) {
    std::optional<TSweepResult> sweep = store.Load(id);
    if (sweep && sweep->SchemaVersion == schemaVersion) {
      sweeps.push_back(std::move(*sweep));
    }
  }
  return sweeps;
}
