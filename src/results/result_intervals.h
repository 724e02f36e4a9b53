// SPDX-License-Identifier: Apache-2.0
// The intervals a result states for its rates and its tests' totals: where the next sweep
// of the same configuration would measure them. A run's four samples are taken within
// seconds and cannot see the machine drift between sweeps, so each interval is a
// prediction from the run's samples and from how far the machine's calibration strayed
// over the sweep, not a bootstrap of the samples alone. They are derived whenever they are
// needed, never kept beside the samples.
#pragma once

#include <optional>
#include <string>

#include "interval.h"
#include "sweep_result.h"

// The method in words, as result files name it.
std::string IntervalMethod();

// A measured run's rate (the best of its samples); none for a run without samples.
std::optional<TInterval> RunRateInterval(const TSweepResult& result, const TRunKey& key);

// A complete test's total: the sum of its runs' interval ends, as a drift of the machine
// moves every run alike; none when a run of the test lacks samples.
std::optional<TInterval> TestTotalInterval(const TSweepResult& result, int32_t testPos);
