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
  bool NamesMachines = false;  // hosts are machines' names, not processors' models
  TSweepFilter Filter;
  int64_t Page = 1;  // from 1
  int64_t PageCount = 1;
  int64_t Total = 0;  // sweeps the filter keeps
  std::vector<TSweepLine> Lines;
  TSweepFacets Facets;
};

// Where a run's frame time went, in seconds a frame, over the passes its samples' phases
// timed on both clocks (run_result.h). The host's is what the device's phases leave of the
// wall time, none where the device's clock overran it.
struct TFramePhases {
  int32_t Frames = 0;
  double Upload = 0.0;
  double Filter = 0.0;
  double ReadBack = 0.0;
  double Host = 0.0;
};

// A measured run's figures beside its rate: the interval the result states for it (where
// the next sweep would measure it), what the machine did while it ran and where its time
// went, when recorded.
struct TRunFigures {
  TRunKey Key;
  std::optional<TInterval> Interval;
  std::optional<double> OtherShare;
  std::optional<double> StepsPerSecond;
  std::optional<TFramePhases> Phases;
  std::string LimitShares;  // "filter at N% of this device's arithmetic peak; ...", or empty
};

struct TSweepPage {
  std::string Id;
  std::string Host;  // as the list names it
  bool NamesMachines = false;
  TSweepResult Result;
  std::vector<TRunFigures> Figures;  // of the measured runs, in the sweep's order
};

struct TComparisonPage {
  std::optional<std::string> BaselineId;  // none: the form alone
  std::optional<std::string> CurrentId;
  std::string Problem;  // why the two do not compare
  std::optional<TComparison> Comparison;
  std::vector<std::string> Lines;  // as the terminal prints it
};

struct TLeaderboard {
  bool NamesMachines = false;
  std::vector<TLeaderRow> Rows;  // by frame size and test, then best first
};

struct TTrendRun {
  int32_t Temporal = 0;
  int32_t Radius = 0;
  std::vector<std::optional<double>> Fps;           // by sweep; none where not measured
  std::vector<std::optional<TInterval>> Intervals;  // of each sweep's rate, as it states it
  std::vector<bool> Slower;                         // than the sweep's baseline
};

struct TTrendTest {
  std::string Name;
  std::vector<TTrendRun> Runs;
};

struct TTrendSweep {
  std::string Id;
  std::string Date;
  std::optional<std::string> Baseline;  // the latest earlier sweep it compares with
  int32_t SlowerCount = 0;
};

struct TTrend {
  bool NamesMachines = false;
  TSweepFilter Filter;              // host, adapter and frame size
  std::vector<TTrendSweep> Sweeps;  // oldest first
  std::vector<TTrendTest> Tests;    // in the catalogue's order
};

// ?host=&adapter=&size=WxH&status=&page=N
TLoaded<TSweepList> LoadSweepList(TResultsView& view, const QUrlQuery& query);
// ?id=ID (the store's own: a number here, a UUID on a fleet)
TLoaded<TSweepPage> LoadSweepPage(TResultsView& view, const QUrlQuery& query);
// ?baseline=ID&current=ID, or neither: the current sweep against the baseline, judged
// with the noise its configuration is learned to have from the view (stored_comparison.h)
TLoaded<TComparisonPage> LoadComparison(TResultsView& view, const QUrlQuery& query);
TLoaded<TLeaderboard> LoadLeaderboard(TResultsView& view, const QUrlQuery& query);
// ?host=&adapter=&size=WxH: the latest kTrendSweeps sweeps, each marked against the
// latest earlier one it compares with, as LoadComparison judges the pair.
TLoaded<TTrend> LoadTrend(TResultsView& view, const QUrlQuery& query);

// Worked out apart from the store, for their tests.
std::vector<TRunFigures> RunFigures(const TSweepResult& sweep);

struct TStoredSweep {
  std::string Id;
  std::string Date;
  TSweepResult Result;
};
// `sweeps` oldest first; each compared as LoadComparison compares it, its noise learned
// from `view`.
TTrend TrendOf(TResultsView& view, const std::vector<TStoredSweep>& sweeps);
