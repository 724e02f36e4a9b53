// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu/test_slowdown.h"

#include <cmath>
#include <cstdlib>

namespace {

// Reads a percentage from the environment once per process, taking only a finite number above 0
// with nothing after it: "12.5" passes, "12%" gives none.
std::optional<double> ParsePercent(const char* percent) {
  if (percent == nullptr) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(percent, &end);
  if (end == percent || *end != '\0' || !std::isfinite(value) || value <= 0.0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<double> TestSlowdownPercent() {
  static const std::optional<double> percent = ParsePercent(std::getenv("TALUVIC_SLOWDOWN"));
  return percent;
}
