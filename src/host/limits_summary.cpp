// SPDX-License-Identifier: Apache-2.0
#include "limits_summary.h"

#include <cmath>

#include "score_rules.h"

namespace {

// Seconds each phase took and would take at the limits.
struct TPhaseBudget {
  double Filter = 0.0;
  double IdealFilter = 0.0;
  double Upload = 0.0;
  double IdealUpload = 0.0;
  double ReadBack = 0.0;
  double IdealReadBack = 0.0;

  // Seconds are summed, not shares, so a run with more phase time weighs more in the sweep's
  // shares than a short one.
  void Add(const TPhaseBudget& other) {
    Filter += other.Filter;
    IdealFilter += other.IdealFilter;
    Upload += other.Upload;
    IdealUpload += other.IdealUpload;
    ReadBack += other.ReadBack;
    IdealReadBack += other.IdealReadBack;
  }
  // Each share is ideal over measured seconds: 0.3 s at the limit against 0.4 s taken gives 0.75.
  // All three phases need measured time, or there are no shares at all, which also covers a budget
  // nothing was added to.
  std::optional<TLimitShares> Shares() const {
    if (Filter <= 0.0 || Upload <= 0.0 || ReadBack <= 0.0) {
      return std::nullopt;
    }
    return TLimitShares{IdealFilter / Filter, IdealUpload / Upload, IdealReadBack / ReadBack};
  }
};

std::optional<TPhaseBudget> RunBudget(const TSweepResult& sweep, int32_t runIndex) {
  // A limit that is not above zero ends the run's budget here or in the check below, so the ideal
  // times never divide by zero.
  if (!sweep.Limits || sweep.Limits->CandidatesPerSecond <= 0.0) {
    return std::nullopt;
  }
  const TRunKey key = sweep.Plan.Run(runIndex);
  const TTransferLimits* transfer = sweep.Limits->Transfer(key.TestPos);
  const TRunResult& run = sweep.Runs[static_cast<size_t>(runIndex)];
  if (!transfer || transfer->UploadBytesPerSecond <= 0.0 ||
      transfer->ReadBackBytesPerSecond <= 0.0 || run.Phases.empty()) {
    return std::nullopt;
  }
  const double candidates =
      CandidateSamplesPerFrame(sweep.FrameWidth, sweep.FrameHeight, key.Radius, key.Temporal);
  TPhaseBudget budget;
  for (const TPhaseTimes& phases : run.Phases) {
    budget.Filter += phases.FilterSeconds;
    budget.Upload += phases.UploadSeconds;
    budget.ReadBack += phases.ReadBackSeconds;
    // The time these frames would take at the peak: 10 frames of 2 million candidates at 1 billion
    // per second give 0.02 s. The transfers below do the same with bytes.
    budget.IdealFilter += phases.Frames * candidates / sweep.Limits->CandidatesPerSecond;
    budget.IdealUpload +=
        phases.Frames * static_cast<double>(transfer->UploadBytes) / transfer->UploadBytesPerSecond;
    budget.IdealReadBack += phases.Frames * static_cast<double>(transfer->ReadBackBytes) /
                            transfer->ReadBackBytesPerSecond;
  }
  return budget;
}

std::string Percent(double share) {
  // Rounds to the nearest whole percent, halves upward: 0.125 gives 13%. Nothing caps the share,
  // so a phase faster than its measured limit prints above 100%.
  return std::to_string(std::lround(100.0 * share)) + "%";
}

}  // namespace

std::optional<TLimitShares> RunLimitShares(const TSweepResult& sweep, int32_t runIndex) {
  const std::optional<TPhaseBudget> budget = RunBudget(sweep, runIndex);
  return budget ? budget->Shares() : std::nullopt;
}

std::optional<TLimitShares> SweepLimitShares(const TSweepResult& sweep) {
  TPhaseBudget all;
  for (int32_t index = 0; index < static_cast<int32_t>(sweep.Runs.size()); ++index) {
    // A run without a budget adds neither measured nor ideal time, so it cannot pull the shares
    // down.
    if (const std::optional<TPhaseBudget> budget = RunBudget(sweep, index)) {
      all.Add(*budget);
    }
  }
  return all.Shares();
}

std::string LimitSharesLine(const TSweepResult& sweep) {
  const std::optional<TLimitShares> shares = SweepLimitShares(sweep);
  if (!shares) {
    return {};
  }
  return "filter at " + Percent(shares->Filter) + " of this device's arithmetic peak; upload at " +
         Percent(shares->Upload) + " and read-back at " + Percent(shares->ReadBack) +
         " of its bandwidth";
}
