// SPDX-License-Identifier: Apache-2.0
// The leaderboard worked out by the store's own server, in SQL that SQLite and PostgreSQL
// both run: only its rows come back, never every total.
#pragma once

#include <string>

// Rows of adapter, frame width, frame height, test, best, median, sweeps and hosts, in the
// order TResultsView::Leaderboard gives them. `host` is the expression naming a sweep's
// host and `hostJoin` the join that brings it beside sweep s.
std::string LeaderboardSql(const std::string& host, const std::string& hostJoin);
