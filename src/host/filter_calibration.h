// SPDX-License-Identifier: Apache-2.0
// The machine's speed at the CPU device's own work (d3d9/cpu_filter_work.h) on every
// processor thread. On a shared host the speed of such work moves with what others do to
// the caches and memory, which a loop held in registers does not see, and this calibration
// moves with the CPU device's passes where the integer loop stays put. It is kept in the
// record beside the integer loop's, which is the one the verdicts read.
#pragma once

#include <chrono>

#include "d3d9/cpu_filter_work.h"
#include "measurement/calibration.h"

class TFilterCalibration {
 public:
  // Candidate samples filtered per second, summed over the threads.
  double CandidatesPerSecond(std::chrono::nanoseconds duration = kCalibrationTime) const;

 private:
  CpuFilterWork FWork;
};
