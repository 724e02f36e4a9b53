// SPDX-License-Identifier: Apache-2.0
#include "csv_endpoints.h"

#include "csv_tables.h"

// Turns the data loaded for a page into CSV text, each page through its own table builder. Only a
// comparison can fail here, when its page holds no comparison.
TLoaded<std::string> SweepListCsv(const TSweepList& list) {
  return CsvText(HistoryCsv(list.Lines));
}

TLoaded<std::string> SweepPageCsv(const TSweepPage& page) {
  return CsvText(SweepCsv(page.Result));
}

TLoaded<std::string> ComparisonPageCsv(const TComparisonPage& page) {
  if (!page.Comparison) {
    // The page's own reason goes first; the general text stands in when it gives none.
    return TPageProblem{
        400, page.Problem.empty() ? "give both sweeps: baseline and current" : page.Problem};
  }
  return CsvText(ComparisonCsv(*page.Comparison));
}

TLoaded<std::string> LeaderboardPageCsv(const TLeaderboard& leaderboard) {
  return CsvText(LeaderboardCsv(leaderboard.Rows));
}
