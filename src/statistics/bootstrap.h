// SPDX-License-Identifier: Apache-2.0
// Percentile bootstrap intervals: a statistic recomputed over many resamplings of the
// measured values, each group (a run's samples, one side of a comparison) resampled with
// replacement on its own. Seeded: the same values give the same interval.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "interval.h"

struct TBootstrapSettings {
  double Level = 0.95;
  int32_t Resamples = 2000;
  uint64_t Seed = 22;
};

using TStatistic = std::function<double(std::span<const double>)>;

// Per replicate: `perGroup` of each group's resampling, then `combine` of those values in
// the groups' order. Every group must hold at least one value.
TInterval BootstrapInterval(std::span<const std::vector<double>> groups, const TStatistic& perGroup,
                            const TStatistic& combine, const TBootstrapSettings& settings = {});

double Best(std::span<const double> values);  // the largest
double Median(std::span<const double> values);
double GeometricMean(std::span<const double> values);

// A run's median rate over repeated sweeps.
TInterval MedianInterval(std::span<const double> sweepRates,
                         const TBootstrapSettings& settings = {});

// The geometric mean over runs of current best / baseline best; both sides hold the same
// runs in the same order.
TInterval GeometricMeanRatioInterval(std::span<const std::vector<double>> baselineSampleRates,
                                     std::span<const std::vector<double>> currentSampleRates,
                                     const TBootstrapSettings& settings = {});
