// SPDX-License-Identifier: Apache-2.0
#include "stored_comparison.h"

#include "comparison_table.h"

// Judges one sweep against another and renders the outcome as text. CompareStored first has
// NoiseHistory read the current sweep's earlier runs from the view, then passes them to
// CompareSweeps, which does the judging. A pair that cannot be compared, or shares no measured
// run, comes back early with only Problem set, so callers check Problem before using Comparison.
TJudgedComparison CompareSweeps(const TSweepResult& baseline, const std::string& baselineName,
                                const TSweepResult& current, const std::string& currentName,
                                double tolerancePercent, std::span<const TSweepResult> history) {
  TJudgedComparison judged;
  judged.Problem = Incomparable(baseline, current);
  if (!judged.Problem.empty()) {
    return judged;
  }
  TComparison comparison = Compare(baseline, current, tolerancePercent, history);
  if (comparison.RatioCount == 0) {
    judged.Problem = "no run was measured in both";
    return judged;
  }
  judged.Lines = ComparisonLines(comparison, baselineName, currentName);
  // Moved only after ComparisonLines has read it, since the move leaves `comparison` without
  // dependable contents.
  judged.Comparison = std::move(comparison);
  return judged;
}

TJudgedComparison CompareStored(TResultsView& view, const TSweepResult& baseline,
                                const std::string& baselineName, const TSweepResult& current,
                                const std::string& currentName,
                                const std::optional<std::string>& currentId,
                                double tolerancePercent, TReadSweeps* read) {
  const std::vector<TSweepResult> history = NoiseHistory(view, current, currentId, read);
  return CompareSweeps(baseline, baselineName, current, currentName, tolerancePercent, history);
}
