// SPDX-License-Identifier: Apache-2.0
// The machine's own speed, measured apart from any adapter: a fixed arithmetic loop on
// every processor thread for a short time. Taken before each run, it tells a drift of the
// machine (another process, a lower clock, a busy host) from a change of the device.
#pragma once

#include <chrono>
#include <cstdint>

struct TCalibration {
  double StepsPerSecond = 0.0;  // summed over the threads
  int32_t Threads = 0;
  double Seconds = 0.0;  // how long it ran
  // The loops' combined result. It is returned so that the compiler must run them.
  uint64_t Checksum = 0;
  // Equal when they measured the same: the checksum only keeps the loops from being
  // optimised away, and no result file or store keeps it.
  bool operator==(const TCalibration& other) const {
    return StepsPerSecond == other.StepsPerSecond && Threads == other.Threads &&
           Seconds == other.Seconds;
  }
};

inline constexpr std::chrono::milliseconds kCalibrationTime{30};
// Slices of the time, each timed on its own, on each thread.
inline constexpr int kCalibrationSlices = 6;

// Runs one loop per hardware thread, all started together, for `duration`; a thread's
// speed is the median of its slices' speeds, so a burst of other work that takes the
// processor for less than half the time does not move it.
TCalibration Calibrate(std::chrono::nanoseconds duration = kCalibrationTime);
