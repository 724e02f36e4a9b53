// SPDX-License-Identifier: Apache-2.0
// The machine's speed at the CPU device's own work: its filter (three frames, a window of
// radius 2) over fixed frames of 180x120 texels, about a megabyte, on every processor
// thread. On a shared host the speed of such work moves with what others do to the caches
// and memory, which a loop held in registers does not see: over minutes of a quiet host,
// the CPU device's passes moved by up to 20% while the integer loop moved by 2%, and this
// calibration moved with the passes. It is kept in the record beside the integer loop's,
// which is the one the verdicts read.
#pragma once

#include <chrono>
#include <vector>

#include "measurement/calibration.h"

class TFilterCalibration {
 public:
  TFilterCalibration();

  // Candidate samples filtered per second, summed over the threads.
  double CandidatesPerSecond(std::chrono::nanoseconds duration = kCalibrationTime) const;

 private:
  std::vector<float> FFrames;  // the frames one after the other, each with its margins
};
