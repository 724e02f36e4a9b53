// SPDX-License-Identifier: Apache-2.0
// The comparison of two sweeps measured at once, their frames interleaved (taluvic-cli
// --versus): the rows and totals of every comparison, each run's ratio and verdict from its
// pairs of neighbouring frames, and the sweep's from the geometric mean of those ratios.
// Its noise is the pairs' own, never a stored history's.
#pragma once

#include <span>

#include "block_pairs.h"
#include "comparison.h"

// `pairs` by run index of the two sweeps' one plan; a run measured on both sides with pairs
// is judged.
TComparison ComparePaired(const TSweepResult& baseline, const TSweepResult& current,
                          std::span<const TBlockPairs> pairs, double tolerancePercent);
