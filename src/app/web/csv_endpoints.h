// SPDX-License-Identifier: Apache-2.0
// The table of each page that has one, as CSV (csv_tables.h), from the data its loader read
// (page_data.h): the list's sweeps, a sweep's runs, a comparison's runs, the leaderboard.
#pragma once

#include <string>

#include "page_data.h"

TLoaded<std::string> SweepListCsv(const TSweepList& list);
TLoaded<std::string> SweepPageCsv(const TSweepPage& page);
// Without both sweeps, or with two that do not compare, there is no table.
TLoaded<std::string> ComparisonPageCsv(const TComparisonPage& page);
TLoaded<std::string> LeaderboardPageCsv(const TLeaderboard& leaderboard);
