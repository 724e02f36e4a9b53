// SPDX-License-Identifier: Apache-2.0
// Where a sweep's time went: each run's phases, weighed by the time of its samples.
#pragma once

#include <optional>
#include <string>

#include "sweep_result.h"

// Shares of the time of the sweep's samples, summing to 1.
struct TPhaseShares {
  double Filter = 0.0;
  double Upload = 0.0;
  double ReadBack = 0.0;
  double Host = 0.0;
};

// None when no run has phases. A run's phases, timed on passes of their own after its
// samples, stand for its samples' time; a host share the device's clock overran counts as
// none.
std::optional<TPhaseShares> SweepPhaseShares(const TSweepResult& sweep);

// "where the time goes: filter N%, upload N%, read-back N%, host N%", whole percents that
// sum to 100; empty when no run has phases.
std::string PhaseSharesLine(const TSweepResult& sweep);
