// SPDX-License-Identifier: Apache-2.0
// After a sweep, one line in words on how far its rates can be trusted.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "interval.h"

// What a measured run's evidence came to.
struct TRunTrust {
  double Rate = 0.0;                  // frames per second
  TInterval Interval;                 // of the rate
  std::optional<double> OtherShare;   // of the machine's processor time, 0..1, over its samples
  std::optional<double> Calibration;  // steps per second, before the run
};

// Other processes using this much of the machine's processor time make a run busy.
inline constexpr double kBusyShare = 0.10;
// "steady: every rate within ±13%" when no run was busy (the widest interval, as a part of
// its rate, rounded up), "unsteady: rates within ±43% though no other process was busy"
// when that is wider than SteadyRunBand(), the interval every run gets from the floors;
// "the machine was busy during 7 runs (other processes used 35% of the processor; its
// speed fell 18%): these rates may be low", with the busy runs' mean share and how far
// their median calibration lay below the other runs' (below the sweep's highest when every
// run was busy), that clause left out without a calibration or when the fall rounds to 0%.
// Empty when no run was measured.
std::string TrustSummary(std::span<const TRunTrust> runs);
