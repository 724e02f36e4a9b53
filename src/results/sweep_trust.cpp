// SPDX-License-Identifier: Apache-2.0
#include "sweep_trust.h"

#include <optional>
#include <vector>

#include "result_intervals.h"
#include "trust_summary.h"

std::string SweepTrustLine(const TSweepResult& sweep) {
  std::vector<TRunTrust> runs;
  for (const TRunResult& run : sweep.Runs) {
    const std::optional<TInterval> interval = RunRateInterval(run);
    if (!interval) {
      continue;
    }
    std::optional<double> calibration;
    if (run.Calibration) {
      calibration = run.Calibration->StepsPerSecond;
    }
    runs.push_back({run.Rate, *interval, OtherShare(run.Evidence), calibration});
  }
  return TrustSummary(runs);
}
