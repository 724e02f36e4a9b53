// SPDX-License-Identifier: Apache-2.0
#include "sweep_report.h"

#include "report_format.h"

namespace {

// Whether the sweep went on into test `testPos`: the first always; a later one once its
// predecessor is complete and its own first run was at least tried.
bool TestStarted(const TSweepResult& sweep, int32_t testPos) {
  // Test 0 short-circuits, so testPos - 1 is never negative.
  return testPos == 0 || (sweep.TestComplete(testPos - 1) &&
                          sweep.Run({testPos, 0, kMinRadius}).Status != TRunStatus::NotRun);
}

void AddFinalTable(const TSweepResult& sweep, const std::string& decimalSeparator,
                   std::vector<std::string>& lines) {
  lines.push_back(AdapterLine(sweep.Adapter.Name, sweep.SizeText()));
  const int32_t tests = sweep.Plan.TestCount();
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
      std::vector<double> row;
      row.reserve(tests);
      for (int32_t p = 0; p < tests; ++p) {
        // Rates are read without a look at the run's status; ReportLines calls this only for a
        // complete sweep.
        row.push_back(sweep.Run({p, t, r}).Rate);
      }
      lines.push_back(TableRow(r, t, row, decimalSeparator));
    }
  }
  std::vector<double> totals;
  totals.reserve(tests);
  // One total per test, in the same column order as the rows above.
  for (int32_t p = 0; p < tests; ++p) {
    totals.push_back(sweep.TotalScore(p));
  }
  lines.push_back(TableRule(tests));
  lines.push_back(TotalsRow(totals));
}

}  // namespace

// Walks the runs in plan order, whatever order they were measured in, and ends at the first one
// without a rate. A sweep measured backwards therefore shows only the first start line until run 0
// is in.
std::vector<std::string> ReportLines(const TSweepResult& sweep,
                                     const std::string& decimalSeparator) {
  std::vector<std::string> lines;
  for (int32_t p = 0; p < sweep.Plan.TestCount() && TestStarted(sweep, p); ++p) {
    const std::string& name = sweep.Plan.Test(p).Name;
    lines.push_back(StartLine(name, p == 0));
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        const TRunResult& run = sweep.Run({p, t, r});
        if (run.Status != TRunStatus::Measured) {
          // Leaves the whole report, not just this block, so a block's score is printed only after
          // all four of its rates and the final table never follows a gap.
          return lines;
        }
        lines.push_back(RadiusLine(r, t, run.Rate, decimalSeparator));
      }
      lines.push_back(BlockRule());
      lines.push_back(ScoreLine(sweep.BlockScore(p, t)));
      lines.push_back("");
    }
    lines.push_back(TotalScoreLine(name, sweep.SizeText(), sweep.TotalScore(p)));
    lines.push_back("");
  }
  // The status is tested as well, since reaching this point only shows that the tests begun have
  // all their rates.
  if (sweep.Status == TSweepStatus::Complete) {
    AddFinalTable(sweep, decimalSeparator, lines);
  }
  return lines;
}
