// SPDX-License-Identifier: Apache-2.0
#include "sweep_line.h"

#include "score_rules.h"
#include "text_table.h"

std::vector<int32_t> LineSchedule(const std::string& text) {
  const std::vector<int64_t> rows = ParseScheduleText(text).value_or(std::vector<int64_t>{});
  return {rows.begin(), rows.end()};
}

std::optional<int64_t> LineTotal(const std::optional<double>& total) {
  return total ? std::optional<int64_t>(RoundScore(*total)) : std::nullopt;
}
