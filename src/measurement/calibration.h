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

// Runs one loop per hardware thread, all started together, for `duration`.
TCalibration Calibrate(std::chrono::nanoseconds duration = kCalibrationTime);
