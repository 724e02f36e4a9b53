// SPDX-License-Identifier: Apache-2.0
// A sweep's rates against a baseline's: per run the ratio of the rates, per test the
// totals, overall the geometric mean of the ratios, and which runs are slower than the
// baseline by more than a tolerance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sweep_result.h"

struct TRunComparison {
  std::string Test;
  int32_t R = 0;
  int32_t T = 0;
  std::optional<double> BaselineFps;
  std::optional<double> Fps;
  std::optional<double> Ratio;  // Fps / BaselineFps, when both were measured
  bool Slower = false;          // by more than the tolerance
};

struct TTestComparison {
  std::string Test;
  std::optional<double> BaselineTotal;
  std::optional<double> Total;
};

// How much slower than the baseline a run may be, in percent, unless the user says.
inline constexpr double kDefaultTolerancePercent = 5.0;

struct TComparison {
  double TolerancePercent = 0.0;
  std::vector<TRunComparison> Runs;
  std::vector<TTestComparison> Tests;
  std::optional<double> GeometricMean;  // of the runs' ratios
  int32_t RatioCount = 0;
  int32_t SlowerCount = 0;
};

// Why `current` cannot be compared with `baseline`, or empty when it can: their rates
// measure different work (one is of result schema 1, the other not), or their frame sizes
// or schedules differ.
std::string Incomparable(const TSweepResult& baseline, const TSweepResult& current);

// Runs are paired by test name, r and t; the results must be comparable.
TComparison Compare(const TSweepResult& baseline, const TSweepResult& current,
                    double tolerancePercent);
