// SPDX-License-Identifier: Apache-2.0
#include "sample_spread.h"

#include <algorithm>

#include "report_format.h"

// Finds the measured run whose samples differ most relative to its best one, and words it as a
// line of text. SampleSpreadLine turns the empty result into an empty string.
std::optional<TSampleSpread> LargestSampleSpread(const TSweepResult& sweep) {
  std::optional<TSampleSpread> largest;
  for (int32_t index = 0; index < sweep.Plan.RunCount(); ++index) {
    const TRunResult& run = sweep.Runs[index];
    // A run read from a result of the first version has no samples.
    if (run.Status != TRunStatus::Measured || run.SamplesDone == 0) {
      continue;
    }
    // The range ends at SamplesDone because an untaken sample has 0 frames in 0 seconds: its rate
    // is NaN, which no ordering can place.
    const auto [worst, best] =
        std::minmax_element(run.Samples.begin(), run.Samples.begin() + run.SamplesDone,
                            [](const TSample& a, const TSample& b) { return a.Rate() < b.Rate(); });
    const TSampleSpread spread{sweep.Plan.Run(index), best->Rate(), worst->Rate()};
    // Strictly greater, so of equal spreads the earliest in plan order stays.
    if (!largest || spread.Fraction() > largest->Fraction()) {
      largest = spread;
    }
  }
  return largest;
}

std::string SampleSpreadLine(const TSweepResult& sweep) {
  const std::optional<TSampleSpread> spread = LargestSampleSpread(sweep);
  if (!spread) {
    return {};
  }
  const TRunKey& run = spread->Run;
  // A best of 120 and a worst of 117 give 3 / 120 = 0.025, shown as 2.5%.
  return "largest spread between a run's best and worst sample: " +
         FixedNumber(100.0 * spread->Fraction(), 1) + "% (" + sweep.Plan.Test(run.TestPos).Name +
         " r=" + std::to_string(run.Radius) + " t=" + std::to_string(run.Temporal) + ", " +
         FixedNumber(spread->Best, 2) + " to " + FixedNumber(spread->Worst, 2) + "fps)";
}
