// SPDX-License-Identifier: Apache-2.0
#include "paired_ratio.h"

#include <algorithm>
#include <cmath>

#include "seeded_random.h"

namespace {

// The log ratios of a run's pairs: baseline time over current time.
std::vector<double> LogRatios(const TPairedTimes& run) {
  std::vector<double> logs;
  logs.reserve(run.Baseline.size());
  for (size_t k = 0; k < run.Baseline.size(); ++k) {
    // A rate is the inverse of a time, so this is the current rate over the baseline's: 10 ms
    // against 8 ms gives 1.25. Both spans must be equally long, as one index reads both.
    logs.push_back(std::log(run.Baseline[k] / run.Current[k]));
  }
  return logs;
}

// The median of `values`, reordering them.
double MedianOf(std::vector<double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) {
    return *middle;
  }
  // nth_element leaves nothing greater than *middle before it, so the lower of the two middle
  // values is the largest of that front part.
  return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

// Sorts the replicates, at least one, and takes the nearest index to each tail: of 1000 at level
// 0.95, indices 25 and 974.
TInterval Percentiles(std::vector<double>& replicates, double level) {
  std::sort(replicates.begin(), replicates.end());
  const double tail = (1.0 - level) / 2.0;
  const auto at = [&](double share) {
    const auto index = static_cast<size_t>(std::lround(share * (replicates.size() - 1)));
    return replicates[index];
  };
  return {at(tail), at(1.0 - tail)};
}

}  // namespace

TPairedRatio PairedRatio(const TPairedTimes& run, const TBootstrapSettings& settings) {
  std::vector<double> logs = LogRatios(run);
  TPairedRatio result;
  result.Ratio = std::exp(MedianOf(logs));
  std::sort(logs.begin(), logs.end());
  // The k-th smallest and k-th largest bound the median at `Level` when fewer than k of n
  // values below it (or above) are that unlikely for a fair coin: k from the binomial
  // distribution of n tosses. With too few pairs the interval is every ratio's range.
  const size_t n = logs.size();
  const double tail = (1.0 - settings.Level) / 2.0;
  double cumulative = 0.0;
  size_t k = 0;
  while (k < n / 2) {
    // C(n, k) / 2^n by logarithms, since the factorials themselves overflow a double for large n.
    const double term = std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) -
                                 std::lgamma(static_cast<double>(n - k) + 1.0) - n * std::log(2.0));
    if (cumulative + term > tail) {
      break;
    }
    cumulative += term;
    ++k;
  }
  // At level 0.95, 10 pairs fit 1/1024 and 10/1024 into the tail of 0.025 but not 45/1024: k is 2,
  // and the ends are the 2nd smallest and 2nd largest. With 5 pairs 1/32 is already too much, so k
  // stays 0.
  const size_t low = k == 0 ? 0 : k - 1;
  result.Interval = {std::exp(logs[low]), std::exp(logs[n - 1 - low])};
  return result;
}

TPairedRatio PairedGeometricMean(std::span<const TPairedTimes> runs,
                                 const TBootstrapSettings& settings) {
  std::vector<std::vector<double>> logs;
  for (const TPairedTimes& run : runs) {
    logs.push_back(LogRatios(run));
  }
  std::vector<double> scratch;
  // `pick` chooses which pair fills each place: the identity gives the observed mean, random draws
  // a replicate. MedianOf reorders its input, so it gets a copy and `logs` keeps its order.
  const auto meanOfMedians = [&](const auto& pick) {
    double sum = 0.0;
    for (const std::vector<double>& run : logs) {
      scratch.clear();
      for (size_t k = 0; k < run.size(); ++k) {
        scratch.push_back(run[pick(run.size(), k)]);
      }
      sum += MedianOf(scratch);
    }
    return std::exp(sum / static_cast<double>(logs.size()));
  };
  TPairedRatio result;
  result.Ratio = meanOfMedians([](size_t, size_t k) { return k; });
  TSeededRandom random(settings.Seed);
  std::vector<double> replicates;
  replicates.reserve(static_cast<size_t>(settings.Resamples));
  for (int32_t k = 0; k < settings.Resamples; ++k) {
    // Pairs are drawn with replacement within their own run and no run is left out, so spread
    // between runs does not widen this interval; RunSpread measures that.
    replicates.push_back(meanOfMedians([&](size_t count, size_t) { return random.Below(count); }));
  }
  result.Interval = Percentiles(replicates, settings.Level);
  return result;
}

double RunSpread(std::span<const double> ratios) {
  if (ratios.size() < 3) {
    return 0.0;
  }
  double mean = 0.0;
  for (const double ratio : ratios) {
    mean += std::log(ratio);
  }
  mean /= static_cast<double>(ratios.size());
  double squares = 0.0;
  for (const double ratio : ratios) {
    squares += (std::log(ratio) - mean) * (std::log(ratio) - mean);
  }
  return std::sqrt(squares / static_cast<double>(ratios.size() - 1));
}

TOutcome PairedOutcome(const TPairedRatio& ratio, double tolerance) {
  if (ratio.Interval.High < 1.0 && ratio.Ratio <= 1.0 - tolerance) {
    return TOutcome::Slower;
  }
  // The reciprocal makes both directions equally strict when the sides are swapped: a tolerance of
  // 0.05 asks for 0.95 or 1.053.
  if (ratio.Interval.Low > 1.0 && ratio.Ratio >= 1.0 / (1.0 - tolerance)) {
    return TOutcome::Faster;
  }
  return TOutcome::WithinNoise;
}

double PairedDetectable(const TPairedRatio& ratio, double tolerance) {
  // Scaling the interval down until High touches 1 puts the ratio at Ratio / High: 1.00 with High
  // at 1.04 gives 0.038.
  return std::max(tolerance, 1.0 - ratio.Ratio / ratio.Interval.High);
}
