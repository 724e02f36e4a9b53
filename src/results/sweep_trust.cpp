// SPDX-License-Identifier: Apache-2.0
#include "sweep_trust.h"

#include <optional>
#include <vector>

#include "result_intervals.h"
#include "trust_summary.h"

// Walks the plan's runs in order and gathers the figures of those with a rate interval, leaving
// the wording to TrustSummary. A run without a calibration still counts, and with no interval at
// all TrustSummary gets an empty list.
std::string SweepTrustLine(const TSweepResult& sweep) {
  std::vector<TRunTrust> runs;
  for (int32_t index = 0; index < sweep.Plan.RunCount(); ++index) {
    const TRunKey key = sweep.Plan.Run(index);
    const std::optional<TInterval> interval = RunRateInterval(sweep, key);
    if (!interval) {
      continue;
    }
    const TRunResult& run = sweep.Run(key);
    std::optional<double> calibration;
    if (run.Calibration) {
      calibration = run.Calibration->StepsPerSecond;
    }
    runs.push_back({run.Rate, *interval, OtherShare(run.Evidence), calibration});
  }
  return TrustSummary(runs);
}
