/*
 * Derives a sweep's failure and scores from its run results. Completeness and score both build up
 * from single runs to temporal blocks to whole tests, and each run is found through the plan's
 * index. The score methods do not check completeness, so a caller asks BlockComplete or
 * TestComplete first.
 */
#include "sweep_result.h"

#include <utility>

#include "report_format.h"

// Members initialise in the order the header declares them, so Plan already holds the moved-in
// plan when Runs is sized from it.
TSweepResult::TSweepResult(TSweepPlan plan, int32_t frameWidth, int32_t frameHeight,
                           std::string sizeText, std::string adapterDescription)
    : Plan(std::move(plan)),
      FrameWidth(frameWidth),
      FrameHeight(frameHeight),
      SizeText(std::move(sizeText)),
      AdapterDescription(std::move(adapterDescription)),
      Runs(static_cast<size_t>(Plan.RunCount())) {}

const TRunResult* TSweepResult::Failure() const {
  // Searches in run-index order, so the earliest failure wins. The pointer refers into Runs and
  // lasts only as long as that vector's storage.
  for (const TRunResult& run : Runs) {
    if (run.Status == TRunStatus::Failed || run.Status == TRunStatus::WrongOutput) {
      return &run;
    }
  }
  return nullptr;
}

bool TSweepResult::BlockComplete(int32_t testPos, int32_t temporal) const {
  for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
    if (Run({testPos, temporal, r}).Status != TRunStatus::Measured) {
      return false;
    }
  }
  return true;
}

double TSweepResult::BlockScore(int32_t testPos, int32_t temporal) const {
  double score = 0.0;
  for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
    score += RunScore(Run({testPos, temporal, r}).Rate, r, temporal);
  }
  return score;
}

bool TSweepResult::TestComplete(int32_t testPos) const {
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    if (!BlockComplete(testPos, t)) {
      return false;
    }
  }
  return true;
}

double TSweepResult::TotalScore(int32_t testPos) const {
  double total = 0.0;
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    total += BlockScore(testPos, t);
  }
  return total;
}

const char* SweepStatusName(TSweepStatus status) {
  switch (status) {
    case TSweepStatus::Running:
      return "running";
    case TSweepStatus::Complete:
      return "complete";
    case TSweepStatus::Stopped:
      return "stopped";
    case TSweepStatus::Failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators.
  return "";
}
