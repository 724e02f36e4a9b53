// SPDX-License-Identifier: Apache-2.0
// The machine's own speed, measured apart from any adapter: fixed work on every processor
// thread for a short time. Taken before each run, it tells a drift of the machine (another
// process, a lower clock, a busy host) from a change of the device.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

struct TCalibration {
  double StepsPerSecond = 0.0;  // of the integer loop, summed over the threads
  int32_t Threads = 0;
  double Seconds = 0.0;  // how long the integer loop ran
  // The CPU device's filter over fixed frames in memory, summed over the threads; absent
  // from calibrations taken before it was.
  std::optional<double> FilterCandidatesPerSecond = std::nullopt;
  // The loops' combined result. It is returned so that the compiler must run them.
  uint64_t Checksum = 0;
  // Equal when they measured the same: the checksum only keeps the loops from being
  // optimised away, and no result file or store keeps it.
  bool operator==(const TCalibration& other) const {
    return StepsPerSecond == other.StepsPerSecond && Threads == other.Threads &&
           Seconds == other.Seconds && FilterCandidatesPerSecond == other.FilterCandidatesPerSecond;
  }
};

inline constexpr std::chrono::milliseconds kCalibrationTime{30};
// Slices of the time, each timed on its own, on each thread.
inline constexpr int kCalibrationSlices = 6;

// Threads the calibrations run on: one per hardware thread.
int32_t CalibrationThreads();

struct TThreadedRate {
  double UnitsPerSecond = 0.0;  // summed over the threads
  double Seconds = 0.0;         // how long the longest thread ran
};

// Calls work(thread) over and over on each of CalibrationThreads() threads, all started
// together, for `duration`; each call does some tens of microseconds of work and returns
// how many units it did. A thread's speed is the median of its slices' speeds, so that a
// burst of other work that takes the processor for less than half the time does not move
// it.
TThreadedRate RateOnEveryThread(std::chrono::nanoseconds duration,
                                const std::function<int64_t(int32_t thread)>& work);

// The integer loop on every thread; no filter speed.
TCalibration Calibrate(std::chrono::nanoseconds duration = kCalibrationTime);
