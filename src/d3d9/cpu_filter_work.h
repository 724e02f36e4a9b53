// SPDX-License-Identifier: Apache-2.0
// A fixed piece of the CPU device's own work, for timing the machine at it: the device's
// filter (three frames, a window of radius 2) over fixed frames of 180x120 texels of four
// samples, about a megabyte, a line at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CpuFilterWork {
 public:
  static constexpr int kLines = 120;

  CpuFilterWork();

  // Floats a line's results take: FilterLine writes past the line's samples.
  static std::size_t OutputFloats();

  // Filters every sample of line `line` (0 to kLines - 1) into `out`; returns the candidate
  // samples weighed. Threads may call it at once, each with an `out` of its own.
  std::int64_t FilterLine(int line, float* out) const;

 private:
  std::vector<float> frames_;  // the frames one after the other, each with its margins
};
