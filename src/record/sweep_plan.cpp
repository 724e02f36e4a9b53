// SPDX-License-Identifier: Apache-2.0
#include "sweep_plan.h"

#include <algorithm>
#include <numeric>
#include <utility>

// Converts between a run's index and its key by mixed-radix arithmetic: with 12 runs per test,
// index 17 is {1, 1, 2}, and Index gives 12 + 4 + 1 back.
TSweepPlan::TSweepPlan(std::vector<int32_t> schedule) : FSchedule(std::move(schedule)) {}

TRunKey TSweepPlan::Run(int32_t index) const {
  const int32_t inTest = index % kRunsPerTest;
  return {index / kRunsPerTest, inTest / kRadiiPerBlock, kMinRadius + inTest % kRadiiPerBlock};
}

// Keys are not range-checked: radius 5 at t = 0 would alias radius 1 at t = 1.
int32_t TSweepPlan::Index(const TRunKey& key) const {
  return key.TestPos * kRunsPerTest + key.Temporal * kRadiiPerBlock + (key.Radius - kMinRadius);
}

std::vector<int32_t> RepetitionOrder(const TSweepPlan& plan, int32_t repetition) {
  std::vector<int32_t> order(static_cast<size_t>(plan.RunCount()));
  std::iota(order.begin(), order.end(), 0);
  if (repetition % 2 == 1) {
    std::reverse(order.begin(), order.end());
  }
  return order;
}
