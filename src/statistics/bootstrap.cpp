// SPDX-License-Identifier: Apache-2.0
// The bootstrap engine and the statistics the sweep needs of it.
#include "bootstrap.h"

#include <algorithm>
#include <cmath>

#include "seeded_random.h"

namespace {

// The value at `fraction` of the sorted values, interpolating between neighbours.
double Quantile(std::vector<double>& values, double fraction) {
  // Sorts the caller's vector in place; BootstrapInterval can allow that because the order of its
  // replicates carries no meaning. The list must not be empty, or size() - 1 wraps.
  std::sort(values.begin(), values.end());
  // With 2000 values and fraction 0.025 the position is 49.975, so the result lies 97.5% of the
  // way from values[49] to values[50].
  const double position = fraction * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(std::floor(position));
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (position - static_cast<double>(below)) * (values[above] - values[below]);
}

}  // namespace

TInterval BootstrapInterval(std::span<const std::vector<double>> groups, const TStatistic& perGroup,
                            const TStatistic& combine, const TBootstrapSettings& settings) {
  // One generator serves all groups and replicates in turn, so the order and sizes of the groups
  // also decide which values are drawn.
  TSeededRandom random(settings.Seed);
  std::vector<double> replicates(settings.Resamples);
  std::vector<double> groupValues(groups.size());
  std::vector<double> resampled;
  for (double& replicate : replicates) {
    for (size_t group = 0; group < groups.size(); ++group) {
      const std::vector<double>& values = groups[group];
      resampled.resize(values.size());
      for (double& value : resampled) {
        value = values[random.Below(values.size())];
      }
      groupValues[group] = perGroup(resampled);
    }
    replicate = combine(groupValues);
  }
  // What the level leaves out is split evenly: 0.95 gives a tail of 0.025 and the quantiles 0.025
  // and 0.975.
  const double tail = (1.0 - settings.Level) / 2.0;
  const double low = Quantile(replicates, tail);
  return {low, Quantile(replicates, 1.0 - tail)};
}

// Needs at least one value, as the end iterator would be dereferenced otherwise.
double Best(std::span<const double> values) {
  return *std::max_element(values.begin(), values.end());
}

// Sorts a copy, so the caller's order stays. Needs at least one value; an even count takes the
// mean of the middle two.
double Median(std::span<const double> values) {
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  const size_t half = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2.0;
}

// Summing logarithms keeps a long product from overflowing. Values must be above 0; 2 and 8 give
// 4.
double GeometricMean(std::span<const double> values) {
  double logs = 0.0;
  for (const double value : values) {
    logs += std::log(value);
  }
  return std::exp(logs / static_cast<double>(values.size()));
}

TInterval MedianInterval(std::span<const double> sweepRates, const TBootstrapSettings& settings) {
  const std::vector<double> group(sweepRates.begin(), sweepRates.end());
  // With a single group, combine receives one median and returns it unchanged.
  return BootstrapInterval({&group, 1}, Median, Median, settings);
}

TInterval GeometricMeanRatioInterval(std::span<const std::vector<double>> baselineSampleRates,
                                     std::span<const std::vector<double>> currentSampleRates,
                                     const TBootstrapSettings& settings) {
  // Baseline groups come first, then the current ones. With 3 runs, run 1 has its baseline best in
  // bests[1] and its current best in bests[4].
  std::vector<std::vector<double>> groups(baselineSampleRates.begin(), baselineSampleRates.end());
  groups.insert(groups.end(), currentSampleRates.begin(), currentSampleRates.end());
  const size_t runs = baselineSampleRates.size();
  std::vector<double> ratios(runs);
  return BootstrapInterval(
      groups, Best,
      [&](std::span<const double> bests) {
        for (size_t run = 0; run < runs; ++run) {
          ratios[run] = bests[runs + run] / bests[run];
        }
        return GeometricMean(ratios);
      },
      settings);
}
