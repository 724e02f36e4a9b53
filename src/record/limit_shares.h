// SPDX-License-Identifier: Apache-2.0
// How close the runs came to the adapter's own limits (adapter_limits.h): for each phase, the
// time the phase would take at the limit over the time it took on the device's clock. A run
// weighs (2t + 1)(2r + 1)^2 candidates for each of a frame's 3 W H samples, uploads one frame
// a pass once its window is full (as every timed pass finds it) and reads its target back.
#pragma once

#include <cstdint>
#include <optional>

#include "sweep_result.h"

// Fractions of the limit, 1 at the limit itself; none for a phase without a limit or
// without time of its own.
struct TLimitShares {
  std::optional<double> Filter;    // of the arithmetic peak
  std::optional<double> Upload;    // of the upload bandwidth
  std::optional<double> ReadBack;  // of the read-back bandwidth
  bool operator==(const TLimitShares&) const = default;
};

// None when the sweep has no limits or the run no phases.
std::optional<TLimitShares> RunLimitShares(const TSweepResult& sweep, int32_t runIndex);
// Every run's phases together: each limit's time over the time taken, summed over the runs
// that have both.
std::optional<TLimitShares> SweepLimitShares(const TSweepResult& sweep);
