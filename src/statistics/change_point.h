// SPDX-License-Identifier: Apache-2.0
// Where a series of sweeps of one configuration last stepped to another level: a regression
// that landed, a new driver. Its noise is learned within the latest level only, as sweeps of
// two levels stray as far from each other as the step is high.
#pragma once

#include <cstddef>
#include <span>

// The fewest sweeps on either side of a step: of three, one stray sweep does not move the
// median.
inline constexpr size_t kMinStepSegment = 3;
// A step must stand this many of its standard errors above the series' own scatter: few
// series of 30 sweeps of a steady level reach it by chance at any of their cuts.
inline constexpr double kStepWidths = 5.0;
// The least height of a step, as a logarithm: a lower one changes no noise learned.
inline constexpr double kMinStepHeight = 0.03;

// `values` oldest first, each a sweep's level (the mean logarithm of its rates against the
// series' own): the index of the first value of the latest level, 0 when the series did not
// step. The scatter is the robust spread of neighbouring values' differences over the square
// root of 2, which a step moves only once; a step is the cut whose two sides' medians part
// most, by a two-sample test on that scatter. After a step a later one is searched for.
size_t LatestLevelStart(std::span<const double> values);
