// SPDX-License-Identifier: Apache-2.0
// The wording of the trust line.
#include "trust_summary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bootstrap.h"
#include "noise.h"

namespace {

std::string WholePercent(double fraction) {
  return std::to_string(static_cast<int>(std::lround(100.0 * fraction))) + "%";
}

}  // namespace

std::string TrustSummary(std::span<const TRunTrust> runs) {
  if (runs.empty()) {
    return {};
  }
  std::vector<const TRunTrust*> busy;
  std::vector<double> busyCalibrations;
  std::vector<double> quietCalibrations;
  double widest = 0.0;
  for (const TRunTrust& run : runs) {
    // The interval need not be symmetric about the rate, so the farther end of each run counts.
    widest = std::max({widest, (run.Interval.High - run.Rate) / run.Rate,
                       (run.Rate - run.Interval.Low) / run.Rate});
    // A run without a measured share counts as quiet, so every entry in `busy` has a share to read
    // below.
    const bool isBusy = run.OtherShare && *run.OtherShare >= kBusyShare;
    if (isBusy) {
      busy.push_back(&run);
    }
    if (run.Calibration) {
      (isBusy ? busyCalibrations : quietCalibrations).push_back(*run.Calibration);
    }
  }
  if (busy.empty()) {
    // The 1e-9 keeps rounding error just above a whole percent from adding another; the least
    // shown is 1%.
    const std::string within =
        "\u00b1" + std::to_string(std::max(1, static_cast<int>(std::ceil(100.0 * widest - 1e-9)))) +
        "%";
    return widest <= SteadyRunBand() + 1e-9
               ? "steady: every rate within " + within
               : "unsteady: rates within " + within + " though no other process was busy";
  }
  double share = 0.0;
  for (const TRunTrust* run : busy) {
    share += *run->OtherShare;
  }
  share /= static_cast<double>(busy.size());
  std::string detail = "other processes used " + WholePercent(share) + " of the processor";
  if (!busyCalibrations.empty()) {
    // With no quiet calibration the highest busy one stands in for the undisturbed speed. If it is
    // the only one, the fall is 0 and the clause is dropped.
    const double reference = quietCalibrations.empty() ? *std::max_element(busyCalibrations.begin(),
                                                                           busyCalibrations.end())
                                                       : Median(quietCalibrations);
    // A busy median of 82 against a reference of 100 gives a fall of 0.18, worded as 18%.
    const double fall = 1.0 - Median(busyCalibrations) / reference;
    // From 0.005 on WholePercent gives at least 1%; a negative fall, busy runs calibrating faster,
    // is left unsaid too.
    if (fall >= 0.005) {
      detail += "; its speed fell " + WholePercent(fall);
    }
  }
  return "the machine was busy during " + std::to_string(busy.size()) +
         (busy.size() == 1 ? " run (" : " runs (") + detail + "): these rates may be low";
}
