// SPDX-License-Identifier: Apache-2.0
// A comparison of two sweeps as every front end shows it: judged with the noise of the
// compared sweep's configuration learned from the store both are read from, so that the
// terminal, the window and the web page give the same verdicts for the same pair.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comparison.h"
#include "results_view.h"
#include "stored_history.h"

struct TJudgedComparison {
  std::string Problem;  // why the two do not compare; empty when they do
  std::optional<TComparison> Comparison;
  std::vector<std::string> Lines;  // the comparison as text (comparison_table.h)
};

// `current` against `baseline`, named `currentName` and `baselineName` in the lines;
// `history` the stored sweeps of `current`'s configuration the noise is learned from.
TJudgedComparison CompareSweeps(const TSweepResult& baseline, const std::string& baselineName,
                                const TSweepResult& current, const std::string& currentName,
                                double tolerancePercent, std::span<const TSweepResult> history);

// The same, the noise learned from `view`'s history of `current` (stored_history.h):
// of the sweeps before `currentId` when `current` is stored there, else of the newest;
// read through `read` when given. Throws TStoreError as the view does.
TJudgedComparison CompareStored(TResultsView& view, const TSweepResult& baseline,
                                const std::string& baselineName, const TSweepResult& current,
                                const std::string& currentName,
                                const std::optional<std::string>& currentId,
                                double tolerancePercent = kDefaultTolerancePercent,
                                TReadSweeps* read = nullptr);
