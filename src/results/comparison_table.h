// SPDX-License-Identifier: Apache-2.0
// A comparison as text for a terminal: one row per run with its ratio, the ratio's
// interval and its verdict (with the filter's device time, its ratio and what the verdict
// rests on), one per test total, then the sweep's verdict on the geometric mean and the
// phases' change, the filter's, where the noise came from, how far it widens the intervals,
// and what the comparison could have detected.
#pragma once

#include <string>
#include <vector>

#include "comparison.h"

// `baseline` and `current` name the two results, e.g. "sweep 12" or "'base.json'".
std::vector<std::string> ComparisonLines(const TComparison& comparison, const std::string& baseline,
                                         const std::string& current);

// A run's verdict in words, as its table row gives it: "within noise: the machine was busy
// (...)", "no samples" for a ratio alone, empty for a run measured on one side only.
std::string RunVerdictCell(const TRunComparison& run);

// What a run's verdict and its interval rest on: "rate", "filter" or "both"; empty when the
// filter's device time was not judged.
const char* VerdictBasisCell(const TRunComparison& run);

// One line naming what was found slower (the runs, or the sweep as a whole), or empty when
// nothing was.
std::string SlowdownLine(const TComparison& comparison);
