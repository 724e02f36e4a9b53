// SPDX-License-Identifier: Apache-2.0
// Finding the latest step of a series by cutting it where its two sides' means part most.
#include "change_point.h"

#include <cmath>
#include <optional>
#include <vector>

#include "bootstrap.h"

namespace {

// Below this scatter a series of sweeps is steadier than any measures: the floor keeps two
// sweeps that agree to the last digit from making every small move a step.
constexpr double kLeastScatter = 0.005;

double Scatter(std::span<const double> values) {
  std::vector<double> differences;
  for (size_t k = 1; k < values.size(); ++k) {
    differences.push_back(values[k] - values[k - 1]);
  }
  if (differences.empty()) {
    return kLeastScatter;
  }
  const double centre = Median(differences);
  std::vector<double> deviations;
  for (const double difference : differences) {
    deviations.push_back(std::abs(difference - centre));
  }
  return std::max(kLeastScatter, 1.4826 * Median(deviations) / std::sqrt(2.0));
}

// The standard error of a median of normal values over that of their mean.
constexpr double kMedianError = 1.2533;

double Mean(std::span<const double> values) {
  double sum = 0.0;
  for (const double value : values) {
    sum += value;
  }
  return sum / static_cast<double>(values.size());
}

// The cut of `values` (from its start) that is a step, if any: of the cuts whose sides'
// medians part by the test, which one stray sweep cannot pass, the one whose means part most,
// as means place a step where medians of a few sweeps cannot tell the cuts near it apart.
std::optional<size_t> Step(std::span<const double> values, double scatter) {
  std::optional<size_t> best;
  double bestScore = 0.0;
  for (size_t cut = kMinStepSegment; cut + kMinStepSegment <= values.size(); ++cut) {
    const std::span<const double> before = values.first(cut);
    const std::span<const double> after = values.subspan(cut);
    const double error = scatter * std::sqrt(1.0 / static_cast<double>(before.size()) +
                                             1.0 / static_cast<double>(after.size()));
    const double height = std::abs(Median(after) - Median(before));
    if (height < kMinStepHeight || height < kStepWidths * kMedianError * error) {
      continue;
    }
    const double score = std::abs(Mean(after) - Mean(before)) / error;
    if (score > bestScore) {
      best = cut;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace

size_t LatestLevelStart(std::span<const double> values) {
  const double scatter = Scatter(values);
  size_t start = 0;
  while (const std::optional<size_t> cut = Step(values.subspan(start), scatter)) {
    start += *cut;
  }
  return start;
}
