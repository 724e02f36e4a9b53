// SPDX-License-Identifier: Apache-2.0
#include "sweep_result.h"

#include <utility>

#include "frame_size.h"
#include "score_rules.h"

// Sizes the run list from the plan, then derives scores, completeness and the failure from the
// runs at each call. Runs is sized from the member Plan, which must stay declared before it
// because the parameter has been moved from by then. Test-level methods loop over blocks, and
// block-level ones over radii.
TSweepResult::TSweepResult(TSweepPlan plan, int32_t frameWidth, int32_t frameHeight)
    : Plan(std::move(plan)),
      FrameWidth(frameWidth),
      FrameHeight(frameHeight),
      Runs(static_cast<size_t>(Plan.RunCount())) {}

std::string TSweepResult::SizeText() const {
  return FrameSizeText(FrameWidth, FrameHeight);
}

// The pointer refers into Runs, so it is valid only while this record lives and Runs is not
// resized.
const TRunResult* TSweepResult::Failure() const {
  const TRunResult* lost = nullptr;
  for (const TRunResult& run : Runs) {
    if (run.DeviceLost()) {
      // Keeps the first lost run but searches on, because another kind of failure takes
      // precedence: with run 3 lost and run 7 wrong, run 7 is returned.
      lost = lost ? lost : &run;
    } else if (run.Status == TRunStatus::Failed || run.Status == TRunStatus::WrongOutput) {
      return &run;
    }
  }
  return lost;
}

bool TSweepResult::AnyMeasured() const {
  for (const TRunResult& run : Runs) {
    if (run.Status == TRunStatus::Measured) {
      return true;
    }
  }
  return false;
}

bool TSweepResult::BlockComplete(int32_t testPos, int32_t temporal) const {
  for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
    if (Run({testPos, temporal, r}).Status != TRunStatus::Measured) {
      return false;
    }
  }
  return true;
}

// Does not look at statuses: an unmeasured run adds whatever its Rate holds, 0 by default, so
// BlockComplete has to be asked first.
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
    // Rounding is left until after the sum: blocks of 10.4, 10.4 and 10.4 total 31.2, while
    // rounding each first would give 30.
    total += BlockScore(testPos, t);
  }
  return total;
}

double TSweepResult::CandidatesPerSecond(const TRunKey& key) const {
  return Run(key).Rate *
         CandidateSamplesPerFrame(FrameWidth, FrameHeight, key.Radius, key.Temporal);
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
  return "";
}

std::optional<TSweepStatus> SweepStatusOf(std::string_view name) {
  for (const TSweepStatus status : {TSweepStatus::Running, TSweepStatus::Complete,
                                    TSweepStatus::Stopped, TSweepStatus::Failed}) {
    if (name == SweepStatusName(status)) {
      return status;
    }
  }
  return std::nullopt;
}
