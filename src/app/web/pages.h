// SPDX-License-Identifier: Apache-2.0
// Each page as HTML, from the data its loader read (page_data.h). The charts are not here:
// the page's script draws them from the page's JSON.
#pragma once

#include "html_page.h"
#include "page_data.h"

THtmlPage SweepListHtml(const TSweepList& list);
THtmlPage SweepPageHtml(const TSweepPage& page);
THtmlPage ComparisonHtml(const TComparisonPage& page);
THtmlPage LeaderboardHtml(const TLeaderboard& leaderboard);
THtmlPage TrendHtml(const TTrend& trend);
THtmlPage ProblemHtml(const TPageProblem& problem);
