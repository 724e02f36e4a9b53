// SPDX-License-Identifier: Apache-2.0
#include "repeat_summary.h"

#include "bootstrap.h"
#include "report_format.h"
#include "text_table.h"

// The first sweep's plan gives the rows and their order, so `sweeps` must not be empty and each
// sweep's Runs must go by that plan's index.
std::vector<std::string> RepeatSummaryLines(std::span<const TSweepResult> sweeps) {
  const TSweepPlan& plan = sweeps.front().Plan;
  std::vector<std::vector<std::string>> rows = {{"Test", "Run", "Sweeps", "Median", "Interval"}};
  std::vector<double> rates;
  for (int32_t index = 0; index < plan.RunCount(); ++index) {
    rates.clear();
    for (const TSweepResult& sweep : sweeps) {
      // A run measured in 3 of 5 sweeps gives 3 rates: its row says 3, and the median is over
      // those 3, with no zeros for the other two.
      if (sweep.Runs[index].Status == TRunStatus::Measured) {
        rates.push_back(sweep.Runs[index].Rate);
      }
    }
    const TRunKey key = plan.Run(index);
    std::vector<std::string> row = {plan.Test(key.TestPos).Name, RunText(key.Radius, key.Temporal),
                                    std::to_string(rates.size()), "-", "-"};
    // Without a rate there is nothing to take a median of: the row keeps its dashes beside a count
    // of 0.
    if (!rates.empty()) {
      row[3] = FixedNumber(Median(rates), 2);
      row[4] = IntervalText(MedianInterval(rates), 2);
    }
    rows.push_back(std::move(row));
  }
  std::vector<std::string> lines = {"Over " + std::to_string(sweeps.size()) +
                                    " sweeps: each run's median rate and the median's 95% "
                                    "interval (fps)"};
  for (std::string& line : TableLines(rows, {false, false, true, true, true})) {
    lines.push_back(std::move(line));
  }
  return lines;
}
