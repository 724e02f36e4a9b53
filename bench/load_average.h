// SPDX-License-Identifier: Apache-2.0
// The machine's load, as the trials report it beside their verdicts.
#pragma once

#include <cstdio>

// The machine's one-minute load average, or -1 where it cannot be read.
inline double LoadAverage() {
  double load = -1.0;
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1) {
      load = -1.0;
    }
    std::fclose(file);
  }
  return load;
}
