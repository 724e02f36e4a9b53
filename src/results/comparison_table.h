// SPDX-License-Identifier: Apache-2.0
// A comparison as text for a terminal: one row per run and one per test total, the slower
// runs marked, then the geometric mean.
#pragma once

#include <string>
#include <vector>

#include "comparison.h"

// `baseline` and `current` name the two results, e.g. "sweep 12" or "'base.json'".
std::vector<std::string> ComparisonLines(const TComparison& comparison, const std::string& baseline,
                                         const std::string& current);

// One line naming every slower run, or empty when none is.
std::string SlowerRunsLine(const TComparison& comparison);
