// SPDX-License-Identifier: Apache-2.0
#include "store_history.h"

#include "comparison.h"
#include "comparison_table.h"
#include "stored_history.h"

namespace {

const char* const kNoDataDirectory = "no data directory: set XDG_DATA_HOME or HOME";

std::string Quoted(const std::string& path) {
  return path.empty() ? "" : " '" + path + "'";
}

}  // namespace

template <typename Read>
auto TStoreHistory::Reading(Read read) {
  try {
    if (FPath.empty()) {
      throw TStoreError(kNoDataDirectory);
    }
    TResultsStore store(FPath, TStoreAccess::Read);
    return read(store);
  } catch (const TStoreError& error) {
    throw TSweepHistoryError("cannot read the results store" + Quoted(FPath) + ": " + error.what());
  }
}

TSweepResult TStoreHistory::LoadSweep(TResultsStore& store, int64_t id) {
  std::optional<TSweepResult> sweep = store.Load(id);
  if (!sweep) {
    throw TStoreError("no stored sweep has the id " + std::to_string(id));
  }
  return std::move(*sweep);
}

std::vector<TStoredSweep> TStoreHistory::List() {
  return Reading([](TResultsStore& store) {
    std::vector<TStoredSweep> sweeps;
    for (const THistoryEntry& entry : store.History()) {
      sweeps.push_back({entry.Id, entry.Date, entry.Adapter,
                        std::to_string(entry.FrameWidth) + "x" + std::to_string(entry.FrameHeight),
                        entry.Status});
    }
    return sweeps;
  });
}

TSweepResult TStoreHistory::Load(int64_t id) {
  return Reading([&](TResultsStore& store) { return LoadSweep(store, id); });
}

std::vector<std::string> TStoreHistory::Compare(int64_t baselineId, int64_t id) {
  return Reading([&](TResultsStore& store) {
    const TSweepResult baseline = LoadSweep(store, baselineId);
    const TSweepResult current = LoadSweep(store, id);
    if (const std::string why = Incomparable(baseline, current); !why.empty()) {
      return std::vector<std::string>{"cannot compare: " + why};
    }
    const std::vector<TSweepResult> history =
        StoredHistory(store, MatchOf(current), current.SchemaVersion, id);
    return ComparisonLines(::Compare(baseline, current, kDefaultTolerancePercent, history),
                           "sweep " + std::to_string(baselineId), "sweep " + std::to_string(id));
  });
}

int64_t TStoreHistory::Add(const TSweepResult& sweep) {
  if (!sweep.AnyMeasured()) {
    return 0;
  }
  try {
    if (FPath.empty()) {
      throw TStoreError(kNoDataDirectory);
    }
    return TResultsStore(FPath, TStoreAccess::Write).Add(sweep);
  } catch (const TStoreError& error) {
    throw TSweepHistoryError("the result was not stored in" + Quoted(FPath) + ": " + error.what());
  }
}
