// SPDX-License-Identifier: Apache-2.0
// The shape of a sweep, stated once: which catalogue rows run in which order, the
// temporal and spatial radii of each test's runs, and the samples of each run.
#pragma once

#include <cstdint>
#include <vector>

#include "catalogue/test_catalogue.h"

inline constexpr int32_t kMaxTemporal = 2;  // t = 0..2
inline constexpr int32_t kMinRadius = 1;    // r = 1..4
inline constexpr int32_t kMaxRadius = 4;
inline constexpr int32_t kRadiiPerBlock = kMaxRadius - kMinRadius + 1;
inline constexpr int32_t kBlocksPerTest = kMaxTemporal + 1;
inline constexpr int32_t kRunsPerTest = kBlocksPerTest * kRadiiPerBlock;
inline constexpr int32_t kSamplesPerRun = 4;
inline constexpr double kDefaultSampleSeconds = 1.0;
// A longer sample would leave a sweep running for days.
inline constexpr double kMaxSampleSeconds = 3600.0;

// A pass binds 2t + 1 frames: the most a run keeps.
inline constexpr int32_t kMaxFramesPerPass = 2 * kMaxTemporal + 1;

// One run's place in the sweep: test position p, temporal radius t, spatial radius r.
struct TRunKey {
  int32_t TestPos;
  int32_t Temporal;
  int32_t Radius;
  bool operator==(const TRunKey&) const = default;
};

// The runs of a sweep in the order they are measured: test position (outer), then t,
// then r (inner). A run's index is its position in that order.
class TSweepPlan {
 public:
  explicit TSweepPlan(std::vector<int32_t> schedule = {RunOrder.begin(), RunOrder.end()});

  const std::vector<int32_t>& Schedule() const { return FSchedule; }  // catalogue rows
  int32_t TestCount() const { return static_cast<int32_t>(FSchedule.size()); }
  int32_t RunCount() const { return TestCount() * kRunsPerTest; }
  const TTestInfo& Test(int32_t testPos) const { return TestInfos[FSchedule[testPos]]; }

  TRunKey Run(int32_t index) const;
  int32_t Index(const TRunKey& key) const;
  bool operator==(const TSweepPlan&) const = default;

 private:
  std::vector<int32_t> FSchedule;
};

// The run indices of `plan` in the order repetition `repetition` (from 0) of a series of
// sweeps measures them: the plan's order, then backwards, alternately. Over an even number
// of repetitions every run has the same mean position, so a drift of the machine's speed
// over the series falls on every run alike.
std::vector<int32_t> RepetitionOrder(const TSweepPlan& plan, int32_t repetition);
