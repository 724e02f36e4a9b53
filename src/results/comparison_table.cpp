// SPDX-License-Identifier: Apache-2.0
#include "comparison_table.h"

#include "report_format.h"
#include "text_table.h"

namespace {

std::string RunName(const TRunComparison& run) {
  return "Radius(" + std::to_string(run.R) + "," + std::to_string(run.T) + ")";
}

std::string Number(const std::optional<double>& value, int decimals) {
  return value ? FixedNumber(*value, decimals) : "-";
}

std::string Tolerance(double percent) {
  std::string text = FixedNumber(percent, 2);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') {
    text.pop_back();
  }
  return text + "%";
}

}  // namespace

std::vector<std::string> ComparisonLines(const TComparison& comparison, const std::string& baseline,
                                         const std::string& current) {
  std::vector<std::vector<std::string>> rows = {{"Test", "Run", "Baseline", "This", "Ratio", ""}};
  size_t r = 0;
  for (const TTestComparison& test : comparison.Tests) {
    for (; r < comparison.Runs.size() && comparison.Runs[r].Test == test.Test; ++r) {
      const TRunComparison& run = comparison.Runs[r];
      rows.push_back({run.Test, RunName(run), Number(run.BaselineFps, 2), Number(run.Fps, 2),
                      Number(run.Ratio, 3), run.Slower ? "slower" : ""});
    }
    std::optional<double> ratio;
    if (test.BaselineTotal && test.Total && *test.BaselineTotal > 0.0) {
      ratio = *test.Total / *test.BaselineTotal;
    }
    rows.push_back({test.Test, "TotalScore", Number(test.BaselineTotal, 0), Number(test.Total, 0),
                    Number(ratio, 3), ""});
  }
  std::vector<std::string> lines = {"Comparison of " + current + " with the baseline " + baseline +
                                    " (rates in fps; slower: by more than " +
                                    Tolerance(comparison.TolerancePercent) + ")"};
  for (std::string& line : TableLines(rows, {false, false, true, true, true, false})) {
    lines.push_back(std::move(line));
  }
  lines.push_back(comparison.GeometricMean
                      ? "Geometric mean of the " + std::to_string(comparison.RatioCount) +
                            " ratios: " + FixedNumber(*comparison.GeometricMean, 3)
                      : "No run was measured in both.");
  return lines;
}

std::string SlowerRunsLine(const TComparison& comparison) {
  if (comparison.SlowerCount == 0) {
    return {};
  }
  std::string names;
  for (const TRunComparison& run : comparison.Runs) {
    if (run.Slower) {
      names += (names.empty() ? "" : ", ") + run.Test + " " + RunName(run);
    }
  }
  return std::to_string(comparison.SlowerCount) + " of " + std::to_string(comparison.RatioCount) +
         " runs slower than the baseline by more than " + Tolerance(comparison.TolerancePercent) +
         ": " + names;
}
