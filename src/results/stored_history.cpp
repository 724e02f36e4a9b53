// SPDX-License-Identifier: Apache-2.0
#include "stored_history.h"

namespace {

// Sweep `id` of `view`, through `read` when given.
std::optional<TSweepResult> Read(TResultsView& view, const std::string& id, TReadSweeps* read) {
  if (read) {
    if (const auto known = read->find(id); known != read->end()) {
      return known->second;
    }
  }
  std::optional<THostedSweep> hosted = view.Sweep(id);
  std::optional<TSweepResult> sweep =
      hosted ? std::optional(std::move(hosted->Result)) : std::nullopt;
  if (read) {
    (*read)[id] = sweep;
  }
  return sweep;
}

}  // namespace

std::vector<TSweepResult> StoredHistory(TResultsView& view, const TSweepResult& sweep,
                                        const std::optional<std::string>& before,
                                        TReadSweeps* read) {
  std::vector<TSweepResult> sweeps;
  for (const std::string& id : view.Latest(MatchOf(sweep), kHistorySweeps, before)) {
    std::optional<TSweepResult> stored = Read(view, id, read);
    if (stored && stored->SchemaVersion == sweep.SchemaVersion) {
      sweeps.push_back(std::move(*stored));
    }
  }
  return sweeps;
}
