// SPDX-License-Identifier: Apache-2.0
// The tables the terminal and the web server export as CSV (csv_text.h), each a heading
// and its rows, with the numbers as the record holds them (unrounded) so that a notebook
// reads what the JSON says.
#pragma once

#include <vector>

#include "comparison.h"
#include "csv_text.h"
#include "results_view.h"
#include "sweep_line.h"
#include "sweep_result.h"

// A row per run of the plan, measured or not: its test, t, r, status, rate and the
// rate's interval, and what the machine did meanwhile (the share of its processor time
// other processes used, and its speed measured before the run). Each row names the sweep
// (its id) and its adapter and frame size, so that the rows of several sweeps can be read
// as one table.
TCsvRows SweepCsv(const TSweepResult& sweep);

// A row per stored sweep, and a column per test with its total.
TCsvRows HistoryCsv(const std::vector<TSweepLine>& history);

// A row per run with both rates, their ratio, its interval and the verdict, then a row of
// the geometric mean of the ratios, its interval and the sweep's verdict.
TCsvRows ComparisonCsv(const TComparison& comparison);

TCsvRows LeaderboardCsv(const std::vector<TLeaderRow>& rows);
