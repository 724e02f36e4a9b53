// SPDX-License-Identifier: Apache-2.0
// The intervals a result states for its rates and its tests' totals, all by one method: the
// percentile bootstrap over each run's samples. They are derived from the samples whenever
// they are needed, never kept beside them.
#pragma once

#include <optional>
#include <string>

#include "interval.h"
#include "sweep_result.h"

// The method in words, as result files name it: "bootstrap over samples, 95%".
std::string IntervalMethod();

// A measured run's rate (the best of its samples); none for a run without samples.
std::optional<TInterval> RunRateInterval(const TRunResult& run);

// A complete test's total, every run's samples resampled on their own; none when a run of
// the test lacks samples.
std::optional<TInterval> TestTotalInterval(const TSweepResult& result, int32_t testPos);
