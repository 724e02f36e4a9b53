// SPDX-License-Identifier: Apache-2.0
#include "filter_calibration.h"

#include <vector>

// Runs the CPU filter on all calibration threads for the given time and returns their summed rate.
// Each thread has its own output buffer and line index, so none writes where another does.
double TFilterCalibration::CandidatesPerSecond(std::chrono::nanoseconds duration) const {
  const int32_t threads = CalibrationThreads();
  std::vector<std::vector<float>> results(threads,
                                          std::vector<float>(CpuFilterWork::OutputFloats()));
  std::vector<int> nextLines(threads);
  for (int32_t thread = 0; thread < threads; ++thread) {
    nextLines[thread] = thread % CpuFilterWork::kLines;
  }
  // A line a call: some tens of microseconds. The threads take lines apart, as a pass's do.
  return RateOnEveryThread(duration,
                           [&](int32_t thread) {
                             int& line = nextLines[thread];
                             const int64_t candidates =
                                 FWork.FilterLine(line, results[thread].data());
                             line = (line + threads) % CpuFilterWork::kLines;
                             return candidates;
                           })
      .UnitsPerSecond;
}
