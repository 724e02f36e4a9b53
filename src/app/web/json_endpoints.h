// SPDX-License-Identifier: Apache-2.0
// Each page's data as JSON, at the page's address under /api/: what the page's script
// draws its charts from, and what other programs read. A sweep's record is the result
// file's own JSON (result_json.h), so that there is one way to write it.
#pragma once

#include <QJsonObject>

#include "page_data.h"

QJsonObject SweepListJson(const TSweepList& list);
QJsonObject SweepPageJson(const TSweepPage& page);
QJsonObject ComparisonJson(const TComparisonPage& page);
QJsonObject LeaderboardJson(const TLeaderboard& leaderboard);
QJsonObject TrendJson(const TTrend& trend);
QJsonObject ProblemJson(const TPageProblem& problem);
