// SPDX-License-Identifier: Apache-2.0
// A comparison as text for a terminal: one row per run with its ratio, the ratio's
// interval and its verdict, one per test total, then the sweep's verdict on the geometric
// mean, where its noise came from and what it could have detected.
#pragma once

#include <string>
#include <vector>

#include "comparison.h"

// `baseline` and `current` name the two results, e.g. "sweep 12" or "'base.json'".
std::vector<std::string> ComparisonLines(const TComparison& comparison, const std::string& baseline,
                                         const std::string& current);

// One line naming what was found slower (the runs, or the sweep as a whole), or empty when
// nothing was.
std::string SlowdownLine(const TComparison& comparison);
