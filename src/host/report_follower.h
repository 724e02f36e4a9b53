// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep_report.h"

// Follows the report of a sweep as it grows: each call hands out the lines not handed out
// before, so a view appends exactly what the report gained.
class TReportFollower {
 public:
  explicit TReportFollower(std::string decimalSeparator)
      : FDecimalSeparator(std::move(decimalSeparator)) {}

  // A new sweep: its report starts empty.
  void Reset() { FShown = 0; }
  std::vector<std::string> NewLines(const TSweepResult& sweep) {
    std::vector<std::string> lines = ReportLines(sweep, FDecimalSeparator);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(FShown));
    FShown += lines.size();
    return lines;
  }

 private:
  std::string FDecimalSeparator;
  size_t FShown = 0;
};
