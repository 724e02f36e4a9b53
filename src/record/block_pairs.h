// SPDX-License-Identifier: Apache-2.0
// A run measured on two adapters at once, their frames interleaved: the host's time of each
// frame of the samples on each side. The k-th of one side and the k-th of the other ran next
// to each other, so whatever else the machine did then weighed on both.
#pragma once

#include <vector>

struct TBlockPairs {
  std::vector<double> BaselineSeconds;  // of the first side's frames
  std::vector<double> CurrentSeconds;   // of the second side's
  bool operator==(const TBlockPairs&) const = default;
};
