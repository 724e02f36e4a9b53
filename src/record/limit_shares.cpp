// SPDX-License-Identifier: Apache-2.0
#include "limit_shares.h"

#include "score_rules.h"

namespace {

// Seconds a phase took, and would have taken at its limit, over the runs that have both.
struct TPhaseBudget {
  double Taken = 0.0;
  double AtLimit = 0.0;

  void Add(double taken, std::optional<double> atLimit) {
    // Both sums grow together or not at all; time without a matching limit would pull the share
    // down.
    if (taken > 0.0 && atLimit) {
      Taken += taken;
      AtLimit += *atLimit;
    }
  }
  void Add(const TPhaseBudget& other) {
    Taken += other.Taken;
    AtLimit += other.AtLimit;
  }
  std::optional<double> Share() const {
    // A ratio of sums, so longer phases weigh more: 1 s at the limit of 2 s taken, plus 3 s of 3
    // s, gives 4 / 5 = 0.8, not the mean 0.75.
    return Taken > 0.0 ? std::optional(AtLimit / Taken) : std::nullopt;
  }
};

// The phases are summed apart, so one that lacks a limit leaves the shares of the others intact.
struct TRunBudget {
  TPhaseBudget Filter;
  TPhaseBudget Upload;
  TPhaseBudget ReadBack;

  void Add(const TRunBudget& other) {
    Filter.Add(other.Filter);
    Upload.Add(other.Upload);
    ReadBack.Add(other.ReadBack);
  }
  std::optional<TLimitShares> Shares() const {
    TLimitShares shares{Filter.Share(), Upload.Share(), ReadBack.Share()};
    // With no share at all the result is none, so callers need not test for an empty set.
    if (!shares.Filter && !shares.Upload && !shares.ReadBack) {
      return std::nullopt;
    }
    return shares;
  }
};

// `bytes` at `bytesPerSecond`, `frames` times; none without a bandwidth.
std::optional<double> TransferSeconds(int32_t frames, int64_t bytes,
                                      std::optional<double> bytesPerSecond) {
  // Also keeps a zero bandwidth out of the division below.
  if (!bytesPerSecond || *bytesPerSecond <= 0.0) {
    return std::nullopt;
  }
  // The product is formed in double, so large byte counts cannot overflow an integer. For example,
  // 10 frames of 4,000,000 bytes at 2e9 bytes per second take 0.02 s.
  return frames * static_cast<double>(bytes) / *bytesPerSecond;
}

std::optional<TRunBudget> RunBudget(const TSweepResult& sweep, int32_t runIndex) {
  if (!sweep.Limits || runIndex < 0 || runIndex >= static_cast<int32_t>(sweep.Runs.size())) {
    return std::nullopt;
  }
  const TRunResult& run = sweep.Runs[static_cast<size_t>(runIndex)];
  if (run.Phases.empty()) {
    return std::nullopt;
  }
  const TRunKey key = sweep.Plan.Run(runIndex);
  const TAdapterLimits& limits = *sweep.Limits;
  // Null when the limits hold no entry for this test; the run then gets a filter budget only.
  const TTransferLimits* transfer = limits.Transfer(key.TestPos);
  const double candidates =
      CandidateSamplesPerFrame(sweep.FrameWidth, sweep.FrameHeight, key.Radius, key.Temporal);
  TRunBudget budget;
  for (const TPhaseTimes& phases : run.Phases) {
    if (limits.CandidatesPerSecond && *limits.CandidatesPerSecond > 0.0) {
      budget.Filter.Add(phases.FilterSeconds,
                        phases.Frames * candidates / *limits.CandidatesPerSecond);
    }
    if (transfer) {
      budget.Upload.Add(phases.UploadSeconds, TransferSeconds(phases.Frames, transfer->UploadBytes,
                                                              transfer->UploadBytesPerSecond));
      budget.ReadBack.Add(phases.ReadBackSeconds,
                          TransferSeconds(phases.Frames, transfer->ReadBackBytes,
                                          transfer->ReadBackBytesPerSecond));
    }
  }
  // May still be all zeros, when no phase had both a time and a limit; Shares turns that into
  // none.
  return budget;
}

}  // namespace

std::optional<TLimitShares> RunLimitShares(const TSweepResult& sweep, int32_t runIndex) {
  const std::optional<TRunBudget> budget = RunBudget(sweep, runIndex);
  return budget ? budget->Shares() : std::nullopt;
}

std::optional<TLimitShares> SweepLimitShares(const TSweepResult& sweep) {
  TRunBudget all;
  for (int32_t index = 0; index < static_cast<int32_t>(sweep.Runs.size()); ++index) {
    // Runs without phases are skipped. The budgets are added before any division, so the sweep's
    // share is not an average of the runs' shares.
    if (const std::optional<TRunBudget> budget = RunBudget(sweep, index)) {
      all.Add(*budget);
    }
  }
  return all.Shares();
}
