// SPDX-License-Identifier: Apache-2.0
#include "stored_history.h"

#include "comparison.h"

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

// Of the `count` newest sweeps that `match`, those before `before` whose rates measure the
// work `sweep`'s do: every schema from the one whose frames hold samples on, so that a new
// schema does not start the history afresh.
std::vector<TSweepResult> Newest(TResultsView& view, const TSweepResult& sweep,
                                 const TSweepMatch& match, int32_t count,
                                 const std::optional<std::string>& before, TReadSweeps* read) {
  std::vector<TSweepResult> sweeps;
  for (const std::string& id : view.Latest(match, count, before)) {
    std::optional<TSweepResult> stored = Read(view, id, read);
    if (stored && Incomparable(*stored, sweep).empty()) {
      sweeps.push_back(std::move(*stored));
    }
  }
  return sweeps;
}

}  // namespace

std::vector<TSweepResult> StoredHistory(TResultsView& view, const TSweepResult& sweep,
                                        const std::optional<std::string>& before,
                                        TReadSweeps* read) {
  return Newest(view, sweep, MatchOf(sweep), kHistorySweeps, before, read);
}

std::vector<TSweepResult> NoiseHistory(TResultsView& view, const TSweepResult& sweep,
                                       const std::optional<std::string>& before,
                                       TReadSweeps* read) {
  return Newest(view, sweep, HistoryMatchOf(sweep), kNoiseWindowSweeps, before, read);
}
