#include "store_history.h"

#include "comparison.h"
#include "comparison_table.h"
#include "result_json.h"

namespace {

const char* const kNoDataDirectory = "no data directory: set XDG_DATA_HOME or HOME";

TRunStatus RunStatusOf(const std::string& name) {
  for (TRunStatus status : {TRunStatus::NotRun, TRunStatus::Running, TRunStatus::Measured,
                            TRunStatus::Stopped, TRunStatus::Failed, TRunStatus::WrongOutput}) {
    if (name == RunStatusName(status)) {
      return status;
    }
  }
  return TRunStatus::Failed;
}

TSweepStatus SweepStatusOf(const std::string& name) {
  for (TSweepStatus status : {TSweepStatus::Running, TSweepStatus::Complete, TSweepStatus::Stopped,
                              TSweepStatus::Failed}) {
    if (name == SweepStatusName(status)) {
      return status;
    }
  }
  return TSweepStatus::Failed;
}

std::string Quoted(const std::string& path) {
  return path.empty() ? "" : " '" + path + "'";
}

}  // namespace

TSweepResult SweepOf(const TResultDocument& document) {
  TSweepResult sweep(TSweepPlan(document.Schedule), document.FrameWidth, document.FrameHeight,
                     document.SizeText(), document.Adapter.Name);
  sweep.Status = SweepStatusOf(document.Status);
  for (int32_t p = 0; p < static_cast<int32_t>(document.Tests.size()); ++p) {
    for (const TResultRun& stored : document.Tests[p].Runs) {
      TRunResult& run = sweep.Runs[sweep.Plan.Index({p, stored.T, stored.R})];
      run.Status = RunStatusOf(stored.Status);
      run.Rate = stored.Fps.value_or(0.0);
      run.Message = stored.Message.value_or("");
    }
  }
  return sweep;
}

template <typename Read>
auto TStoreHistory::Reading(Read read) {
  try {
    if (FPath.empty()) {
      throw TStoreError(kNoDataDirectory);
    }
    TResultsStore store(FPath);
    return read(store);
  } catch (const TStoreError& error) {
    throw TSweepHistoryError("cannot read the results store" + Quoted(FPath) + ": " + error.what());
  }
}

TResultDocument TStoreHistory::LoadDocument(TResultsStore& store, int64_t id) {
  std::optional<TResultDocument> document = store.Load(id);
  if (!document) {
    throw TStoreError("no stored sweep has the id " + std::to_string(id));
  }
  return std::move(*document);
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

TStoredResult TStoreHistory::Load(int64_t id) {
  return Reading([&](TResultsStore& store) {
    const TResultDocument document = LoadDocument(store, id);
    return TStoredResult{SweepOf(document), ResultToJson(document)};
  });
}

std::vector<std::string> TStoreHistory::Compare(int64_t baselineId, int64_t id) {
  return Reading([&](TResultsStore& store) {
    const TResultDocument baseline = LoadDocument(store, baselineId);
    const TResultDocument current = LoadDocument(store, id);
    if (const std::string why = Incomparable(baseline, current); !why.empty()) {
      return std::vector<std::string>{"cannot compare: " + why};
    }
    return ComparisonLines(::Compare(baseline, current, kDefaultTolerancePercent),
                           "sweep " + std::to_string(baselineId), "sweep " + std::to_string(id));
  });
}

int64_t TStoreHistory::Add(const QJsonObject& document) {
  const TResultRead read = ResultFromJson(document);
  if (!read.Document) {
    throw TSweepHistoryError("the result was not stored: " + read.Error);
  }
  if (!read.Document->AnyMeasured()) {
    return 0;
  }
  try {
    if (FPath.empty()) {
      throw TStoreError(kNoDataDirectory);
    }
    return TResultsStore(FPath).Add(*read.Document);
  } catch (const TStoreError& error) {
    throw TSweepHistoryError("the result was not stored in" + Quoted(FPath) + ": " + error.what());
  }
}
