// SPDX-License-Identifier: Apache-2.0
#include "sweep_report.h"

#include "report_format.h"

namespace {

// A run the report has passed: measured, or lost with its device, which the sweep
// survived and went on from. A lost run has no rate and so no line; the stderr line and
// the result file name it.
bool RunPassed(const TRunResult& run) {
  return run.Status == TRunStatus::Measured || run.DeviceLost();
}

bool TestPassed(const TSweepResult& sweep, int32_t testPos) {
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
      if (!RunPassed(sweep.Run({testPos, t, r}))) {
        return false;
      }
    }
  }
  return true;
}

// Whether the sweep went on into test `testPos`: the first always; a later one once its
// predecessor is passed and its own first run was at least tried.
bool TestStarted(const TSweepResult& sweep, int32_t testPos) {
  return testPos == 0 || (TestPassed(sweep, testPos - 1) &&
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
        row.push_back(sweep.Run({p, t, r}).Rate);
      }
      lines.push_back(TableRow(r, t, row, decimalSeparator));
    }
  }
  std::vector<double> totals;
  totals.reserve(tests);
  for (int32_t p = 0; p < tests; ++p) {
    totals.push_back(sweep.TotalScore(p));
  }
  lines.push_back(TableRule(tests));
  lines.push_back(TotalsRow(totals));
}

}  // namespace

std::vector<std::string> ReportLines(const TSweepResult& sweep,
                                     const std::string& decimalSeparator) {
  std::vector<std::string> lines;
  for (int32_t p = 0; p < sweep.Plan.TestCount() && TestStarted(sweep, p); ++p) {
    const std::string& name = sweep.Plan.Test(p).Name;
    lines.push_back(StartLine(name, p == 0));
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        const TRunResult& run = sweep.Run({p, t, r});
        if (!RunPassed(run)) {
          return lines;
        }
        if (run.Status == TRunStatus::Measured) {
          lines.push_back(RadiusLine(r, t, run.Rate, decimalSeparator));
        }
      }
      // A block or test with a lost run has no score.
      lines.push_back(BlockRule());
      if (sweep.BlockComplete(p, t)) {
        lines.push_back(ScoreLine(sweep.BlockScore(p, t)));
      }
      lines.push_back("");
    }
    if (sweep.TestComplete(p)) {
      lines.push_back(TotalScoreLine(name, sweep.SizeText(), sweep.TotalScore(p)));
    }
    lines.push_back("");
  }
  if (sweep.Status == TSweepStatus::Complete) {
    AddFinalTable(sweep, decimalSeparator, lines);
  }
  return lines;
}
