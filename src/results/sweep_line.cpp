// SPDX-License-Identifier: Apache-2.0
#include "sweep_line.h"

#include <cmath>

#include "score_rules.h"
#include "text_table.h"

std::vector<int32_t> LineSchedule(const std::string& text) {
  const std::vector<int64_t> rows = ParseScheduleText(text).value_or(std::vector<int64_t>{});
  return {rows.begin(), rows.end()};
}

std::optional<int64_t> LineTotal(const std::optional<double>& total) {
  // The stored copy is read from a file another program may have changed: a total that no
  // sweep can have (not finite, negative, past what a count holds) is shown as none.
  constexpr double kBeyondEveryScore = 0x1p62;
  if (!total || !std::isfinite(*total) || *total < 0 || *total >= kBeyondEveryScore) {
    return std::nullopt;
  }
  return RoundScore(*total);
}
