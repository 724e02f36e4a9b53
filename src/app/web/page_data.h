// SPDX-License-Identifier: Apache-2.0
// What each page shows, read from a store and worked out once: the page's HTML and its
// JSON are both rendered from these. A loader answers a request's query (its parameters
// checked here) with the data, or with why there is none.
#pragma once

#include <QUrlQuery>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "comparison.h"
#include "interval.h"
#include "results_view.h"

// The most sweeps a list page holds, and the most a trend spans: a page's size is bounded
// whatever the store holds.
inline constexpr int32_t kSweepsPerPage = 50;
inline constexpr int32_t kTrendSweeps = 50;

// Why a request has no data: 400 for a bad parameter, 404 for what is not stored.
struct TPageProblem {
  int Status = 400;
  std::string Message;
};

template <typename TData>
using TLoaded = std::variant<TData, TPageProblem>;

struct TSweepList {
  TSweepFilter Filter;
  int64_t Page = 1;  // from 1
  int64_t PageCount = 1;
  int64_t Total = 0;  // sweeps the filter keeps
  std::vector<TSweepLine> Lines;
  TSweepFacets Facets;
};

// A measured run's figures beside its rate: the interval of its best sample, and what the
// machine did while it ran, when recorded.
struct TRunFigures {
  TRunKey Key;
  std::optional<TInterval> Interval;
  std::optional<double> OtherShare;
  std::optional<double> StepsPerSecond;
};

struct TSweepPage {
  int64_t Id = 0;
  TSweepResult Result;
  std::vector<TRunFigures> Figures;  // of the measured runs, in the sweep's order
};

struct TComparisonPage {
  std::optional<int64_t> BaselineId;  // none: the form alone
  std::optional<int64_t> CurrentId;
  std::string Problem;  // why the two do not compare
  std::optional<TComparison> Comparison;
  std::vector<std::string> Lines;  // as the terminal prints it
};

// An adapter model at one frame size, one test: its totals over every complete sweep.
struct TLeaderRow {
  std::string Adapter;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::string Test;
  double Best = 0.0;
  double Median = 0.0;
  int32_t Sweeps = 0;
  int32_t Hosts = 0;
};

struct TLeaderboard {
  std::vector<TLeaderRow> Rows;  // by frame size and test, then best first
};

struct TTrendRun {
  int32_t Temporal = 0;
  int32_t Radius = 0;
  std::vector<std::optional<double>> Fps;  // by sweep; none where not measured
  std::vector<bool> Slower;                // than the sweep's baseline
};

struct TTrendTest {
  std::string Name;
  std::vector<TTrendRun> Runs;
};

struct TTrendSweep {
  int64_t Id = 0;
  std::string Date;
  std::optional<int64_t> Baseline;  // the latest earlier sweep it compares with
  int32_t SlowerCount = 0;
};

struct TTrend {
  TSweepFilter Filter;              // host, adapter and frame size
  std::vector<TTrendSweep> Sweeps;  // oldest first
  std::vector<TTrendTest> Tests;
};

// ?host=&adapter=&size=WxH&status=&page=N
TLoaded<TSweepList> LoadSweepList(TResultsView& view, const QUrlQuery& query);
// ?id=N
TLoaded<TSweepPage> LoadSweepPage(TResultsView& view, const QUrlQuery& query);
// ?baseline=N&current=N, or neither
TLoaded<TComparisonPage> LoadComparison(TResultsView& view, const QUrlQuery& query);
TLoaded<TLeaderboard> LoadLeaderboard(TResultsView& view, const QUrlQuery& query);
// ?host=&adapter=&size=WxH: the latest kTrendSweeps sweeps, each marked against the
// latest earlier one it compares with.
TLoaded<TTrend> LoadTrend(TResultsView& view, const QUrlQuery& query);

// Worked out apart from the store, for their tests.
std::vector<TLeaderRow> Leaderboard(const std::vector<TStoredTotal>& totals);
std::vector<TRunFigures> RunFigures(const TSweepResult& sweep);

struct TStoredSweep {
  int64_t Id = 0;
  std::string Date;
  TSweepResult Result;
};
TTrend TrendOf(const std::vector<TStoredSweep>& sweeps);  // oldest first
