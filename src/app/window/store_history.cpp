// SPDX-License-Identifier: Apache-2.0
#include "store_history.h"

#include <charconv>

#include "comparison.h"
#include "comparison_table.h"
#include "stored_history.h"

namespace {

// Answers history calls from the results store, turning each TStoreError into a TSweepHistoryError
// that names the path. The reading calls pass a lambda to Reading, which opens the store and runs
// it; Add opens the store for writing itself. Load and Compare both find sweeps through LoadSweep.
const char* const kNoDataDirectory = "no data directory: set XDG_DATA_HOME or HOME";

// The leading space belongs to the result, so an empty path leaves neither a gap nor empty quotes
// in the message.
std::string Quoted(const std::string& path) {
  return path.empty() ? "" : " '" + path + "'";
}

}  // namespace

template <typename Read>
auto TStoreHistory::Reading(Read read) {
  try {
    if (FPath.empty()) {
      // Thrown inside the try, so the catch below gives it the same prefix as a store failure.
      throw TStoreError(kNoDataDirectory);
    }
    TResultsStore store(FPath, TStoreAccess::Read);
    return read(store);
  } catch (const TStoreError& error) {
    throw TSweepHistoryError("cannot read the results store" + Quoted(FPath) + ": " + error.what());
  }
}

TSweepResult TStoreHistory::LoadSweep(TResultsStore& store, const std::string& id) {
  int64_t number = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  std::optional<TSweepResult> sweep;
  // The whole text must be a number: "12x" parses as 12 but stops early, so it counts as an
  // unknown id, as empty text does.
  if (error == std::errc() && end == id.data() + id.size()) {
    sweep = store.Load(number);
  }
  if (!sweep) {
    throw TStoreError("no stored sweep has the id " + id);
  }
  return std::move(*sweep);
}

std::vector<TSweepLine> TStoreHistory::List() {
  return Reading([](TResultsStore& store) { return store.History(); });
}

TSweepResult TStoreHistory::Load(const std::string& id) {
  return Reading([&](TResultsStore& store) { return LoadSweep(store, id); });
}

std::vector<std::string> TStoreHistory::Compare(const std::string& baselineId,
                                                const std::string& id) {
  return Reading([&](TResultsStore& store) {
    const TSweepResult baseline = LoadSweep(store, baselineId);
    const TSweepResult current = LoadSweep(store, id);
    if (const std::string why = Incomparable(baseline, current); !why.empty()) {
      return std::vector<std::string>{"cannot compare: " + why};
    }
    // std::stoll cannot throw here, since LoadSweep has already accepted the whole id as an
    // int64_t.
    const std::vector<TSweepResult> history =
        StoredHistory(store, MatchOf(current), current.SchemaVersion, std::stoll(id));
    return ComparisonLines(::Compare(baseline, current, kDefaultTolerancePercent, history),
                           "sweep " + baselineId, "sweep " + id);
  });
}

std::string TStoreHistory::Add(const TSweepResult& sweep) {
  if (!sweep.AnyMeasured()) {
    return "";
  }
  try {
    if (FPath.empty()) {
      throw TStoreError(kNoDataDirectory);
    }
    return std::to_string(TResultsStore(FPath, TStoreAccess::Write).Add(sweep));
  } catch (const TStoreError& error) {
    throw TSweepHistoryError("the result was not stored in" + Quoted(FPath) + ": " + error.what());
  }
}
