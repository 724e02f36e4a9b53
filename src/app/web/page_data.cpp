// SPDX-License-Identifier: Apache-2.0
#include "page_data.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "catalogue/test_catalogue.h"
#include "comparison_table.h"
#include "frame_size.h"
#include "limits_summary.h"
#include "printable_text.h"
#include "result_intervals.h"
#include "stored_comparison.h"

namespace {

// Longer than any name a result holds: a longer parameter is no filter but an attack.
constexpr size_t kMaxParameterBytes = 1024;

// The value of `name`; none when missing or empty.
std::optional<std::string> TextParameter(const QUrlQuery& query, const char* name,
                                         std::string& problem) {
  // An absent parameter reads as an empty string, which is why missing and empty cannot be told
  // apart. The size below is counted in UTF-8 bytes, not characters.
  const std::string value = query.queryItemValue(name, QUrl::FullyDecoded).toStdString();
  if (value.size() > kMaxParameterBytes) {
    problem =
        std::string(name) + " is longer than " + std::to_string(kMaxParameterBytes) + " bytes";
  }
  // `problem` is shared by all the parameters of a request. Once one has failed, those read after
  // it come back as none too, so a caller can read them all and test `problem` once, before it
  // uses any.
  return value.empty() || !problem.empty() ? std::nullopt : std::optional(value);
}

// A whole number of 1 or more; none when missing or empty.
std::optional<int64_t> NumberParameter(const QUrlQuery& query, const char* name,
                                       std::string& problem) {
  const std::optional<std::string> text = TextParameter(query, name, problem);
  if (!text) {
    return std::nullopt;
  }
  int64_t number = 0;
  // from_chars takes no leading space or plus sign, and reports a number too large for int64_t as
  // an error instead of wrapping it.
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // The end is compared because from_chars stops quietly at the first character that is no digit:
  // "12x" would otherwise pass as 12. The last test refuses 0 and negative numbers.
  if (error != std::errc() || end != text->data() + text->size() || number < 1) {
    problem = std::string(name) + " is not a whole number of 1 or more";
    return std::nullopt;
  }
  return number;
}

// host, adapter, size and status as the list's filter takes them.
TSweepFilter FilterParameters(const QUrlQuery& query, std::string& problem) {
  // A braced list is evaluated from left to right, so a problem with the host is already known
  // when the adapter is read. The two empty members are the frame's width and height, set below.
  TSweepFilter filter{TextParameter(query, "host", problem),
                      TextParameter(query, "adapter", problem),
                      {},
                      {},
                      TextParameter(query, "status", problem)};
  // Width and height are set together or not at all. Other code relies on this: LoadTrend and
  // SizeOf test the width alone.
  if (const std::optional<std::string> size = TextParameter(query, "size", problem)) {
    int32_t width = 0;
    int32_t height = 0;
    if (ParseFrameSize(*size, width, height)) {
      filter.FrameWidth = width;
      filter.FrameHeight = height;
    } else {
      problem = "size is not a frame size like 720x480";
    }
  }
  // A misspelt status is refused here; passed on to the view, it would look like a filter that no
  // sweep meets.
  if (filter.Status && !SweepStatusOf(*filter.Status)) {
    problem = "status is not a sweep status (running, complete, stopped or failed)";
  }
  return filter;
}

TPageProblem BadRequest(const std::string& problem) {
  return {400, "bad request: " + problem};
}

// The id is put into the message as the request gave it, so whoever shows the message must escape
// it, as ProblemHtml does.
TPageProblem NoSweep(const std::string& id) {
  return {404, "no stored sweep has the id " + id};
}

// Index of a run in TTrendTest::Runs, which must be laid out as testNamed in TrendOf fills it: by
// temporal first, then by radius from kMinRadius. With radii 1 to 3, say, temporal 1 and radius 2
// give 1 * 3 + 2 - 1 = 4.
int32_t RunSlot(int32_t temporal, int32_t radius) {
  return temporal * kRadiiPerBlock + radius - kMinRadius;
}

// Sums first and divides once, so each sample weighs by its frames. Samples of 10 and 30 frames
// that both spent 1 s in the filter give 2 / 40 = 0.05 s a frame; the mean of their own averages
// would be about 0.067.
std::optional<TFramePhases> FramePhases(const std::vector<TPhaseTimes>& phases) {
  TPhaseTimes sum;
  for (const TPhaseTimes& sample : phases) {
    sum.Frames += sample.Frames;
    sum.WallSeconds += sample.WallSeconds;
    sum.UploadSeconds += sample.UploadSeconds;
    sum.FilterSeconds += sample.FilterSeconds;
    sum.ReadBackSeconds += sample.ReadBackSeconds;
  }
  // Also the case of an empty vector; it keeps the divisions below from dividing by zero.
  if (sum.Frames <= 0) {
    return std::nullopt;
  }
  const double frames = sum.Frames;
  // The host's time is cut off at zero for the sum, not sample by sample, so a sample where the
  // device's clock overran still offsets the others.
  return TFramePhases{sum.Frames, sum.UploadSeconds / frames, sum.FilterSeconds / frames,
                      sum.ReadBackSeconds / frames, std::max(0.0, sum.HostSeconds()) / frames};
}

// A test's row in the catalogue; a name no row has (of another version) comes after them.
size_t CatalogueRank(const std::string& name) {
  // All unknown names share one rank, TestInfos.size(), so only a stable sort keeps them in the
  // order they came.
  return static_cast<size_t>(
      std::find_if(TestInfos.begin(), TestInfos.end(),
                   [&](const TTestInfo& info) { return info.Name == name; }) -
      TestInfos.begin());
}

}  // namespace

// The view is not asked for anything until all parameters have been checked.
TLoaded<TSweepList> LoadSweepList(TResultsView& view, const QUrlQuery& query) {
  std::string problem;
  TSweepList list;
  list.Filter = FilterParameters(query, problem);
  // A bad page number also falls back to 1 here, but the test of `problem` below returns before it
  // is used.
  list.Page = NumberParameter(query, "page", problem).value_or(1);
  if (!problem.empty()) {
    return BadRequest(problem);
  }
  list.Total = view.Count(list.Filter);
  // Rounds up: 101 sweeps at 50 a page give 150 / 50 = 3 pages. With none stored the division
  // gives 0, and the maximum makes it 1, so the first page of an empty list exists and is no 404.
  list.PageCount = std::max<int64_t>(1, (list.Total + kSweepsPerPage - 1) / kSweepsPerPage);
  if (list.Page > list.PageCount) {
    return TPageProblem{404, "there is no page " + std::to_string(list.Page) + ", only " +
                                 std::to_string(list.PageCount)};
  }
  // The offset counts sweeps, from 0: page 3 starts at 100.
  list.Lines = view.Page(list.Filter, (list.Page - 1) * kSweepsPerPage, kSweepsPerPage);
  list.Facets = view.Facets();
  list.NamesMachines = view.NamesMachines();
  return list;
}

TLoaded<TSweepPage> LoadSweepPage(TResultsView& view, const QUrlQuery& query) {
  std::string problem;
  const std::optional<std::string> id = TextParameter(query, "id", problem);
  if (!id) {
    // No id has two causes: it was not given, or it was refused for its length, and then `problem`
    // already says so.
    return BadRequest(problem.empty() ? "id is missing" : problem);
  }
  std::optional<THostedSweep> sweep = view.Sweep(*id);
  if (!sweep) {
    return NoSweep(*id);
  }
  // Has to come before the return below, which moves the result out of `sweep`.
  std::vector<TRunFigures> figures = RunFigures(sweep->Result);
  return TSweepPage{*id, std::move(sweep->Host), view.NamesMachines(), std::move(sweep->Result),
                    std::move(figures)};
}

// Neither id gives an empty page with just the form, one alone is a bad request, and an id the
// view does not know is a 404.
TLoaded<TComparisonPage> LoadComparison(TResultsView& view, const QUrlQuery& query) {
  std::string problem;
  TComparisonPage page;
  page.BaselineId = TextParameter(query, "baseline", problem);
  page.CurrentId = TextParameter(query, "current", problem);
  if (!problem.empty()) {
    return BadRequest(problem);
  }
  if (!page.BaselineId && !page.CurrentId) {
    return page;
  }
  if (!page.BaselineId || !page.CurrentId) {
    return BadRequest("give both sweeps: baseline and current");
  }
  const std::optional<THostedSweep> baseline = view.Sweep(*page.BaselineId);
  if (!baseline) {
    return NoSweep(*page.BaselineId);
  }
  const std::optional<THostedSweep> current = view.Sweep(*page.CurrentId);
  if (!current) {
    return NoSweep(*page.CurrentId);
  }
  TJudgedComparison judged =
      CompareStored(view, baseline->Result, view.SweepName(*page.BaselineId), current->Result,
                    view.SweepName(*page.CurrentId), *page.CurrentId);
  page.Problem = std::move(judged.Problem);
  // Two sweeps that exist but do not compare are still a page, not a TPageProblem: the reader sees
  // the reason with the form and can choose another pair.
  if (!page.Problem.empty()) {
    return page;
  }
  page.Lines = std::move(judged.Lines);
  // Read before the comparison is moved into the page below. It is dereferenced unchecked, on the
  // rule that an empty Problem comes with a comparison.
  if (const std::string slowdown = SlowdownLine(*judged.Comparison); !slowdown.empty()) {
    page.Lines.push_back(slowdown);
  }
  page.Comparison = std::move(judged.Comparison);
  return page;
}

TLoaded<TLeaderboard> LoadLeaderboard(TResultsView& view, const QUrlQuery& /*query*/) {
  return TLeaderboard{view.NamesMachines(), view.Leaderboard()};
}

TLoaded<TTrend> LoadTrend(TResultsView& view, const QUrlQuery& query) {
  std::string problem;
  TSweepFilter filter = FilterParameters(query, problem);
  // Asked only while `problem` is empty, so that the message about a malformed parameter is not
  // replaced by one about a missing parameter.
  if (problem.empty() && (!filter.Adapter || !filter.FrameWidth)) {
    problem = "give the adapter and the frame size (and the host, or every host's sweeps show)";
  }
  if (problem.empty() && filter.Status) {
    problem = "a trend shows every status";
  }
  if (!problem.empty()) {
    return BadRequest(problem);
  }
  // Takes the latest sweeps and turns them round, since TrendOf needs the oldest first to find a
  // baseline before each sweep.
  std::vector<TSweepLine> lines = view.Page(filter, 0, kTrendSweeps);
  std::reverse(lines.begin(), lines.end());
  std::vector<TStoredSweep> sweeps;
  for (const TSweepLine& line : lines) {
    // A record that is not sound is left out of everyone's trend, and told in the log.
    try {
      // A sweep that was listed but is no longer found when read is passed over without a warning.
      if (std::optional<THostedSweep> sweep = view.Sweep(line.Id)) {
        sweeps.push_back({line.Id, line.Date, std::move(sweep->Result)});
      }
    } catch (const TStoreError& error) {
      std::fprintf(stderr, "taluvic-web: warning: the trend leaves out sweep %s: %s\n",
                   Printable(line.Id).c_str(), Printable(error.what()).c_str());
    }
  }
  // TrendOf sets only the sweeps and the tests; the filter and the kind of host names are added
  // here.
  TTrend trend = TrendOf(view, sweeps);
  trend.NamesMachines = view.NamesMachines();
  trend.Filter = std::move(filter);
  return trend;
}

// The figures keep the order of the plan's runs. SweepPageHtml depends on it, as it walks plan and
// figures side by side.
std::vector<TRunFigures> RunFigures(const TSweepResult& sweep) {
  std::vector<TRunFigures> figures;
  for (int32_t k = 0; k < sweep.Plan.RunCount(); ++k) {
    const TRunKey key = sweep.Plan.Run(k);
    const TRunResult& run = sweep.Run(key);
    if (run.Status != TRunStatus::Measured) {
      continue;
    }
    // The members are given by position: the two empty ones are the interval and the steps per
    // second, filled in below when known.
    TRunFigures figure{key, {}, OtherShare(run.Evidence), {}, FramePhases(run.Phases)};
    figure.Interval = RunRateInterval(sweep, key);
    if (const auto shares = RunLimitShares(sweep, k)) {
      figure.LimitShares = LimitSharesText(*shares);
    }
    if (run.Calibration) {
      figure.StepsPerSecond = run.Calibration->StepsPerSecond;
    }
    figures.push_back(figure);
  }
  return figures;
}

// For each sweep, first enters its rates under their tests, then looks for its baseline and marks
// the runs that came out slower.
TTrend TrendOf(TResultsView& view, const std::vector<TStoredSweep>& sweeps) {
  TTrend trend;
  // The sweeps' histories overlap: most of a sweep's are the sweep before's, and many are
  // sweeps of the trend itself.
  TReadSweeps read;
  // Done before the first comparison, so that CompareStored is handed the trend's own sweeps as
  // already read.
  for (const TStoredSweep& sweep : sweeps) {
    read.emplace(sweep.Id, sweep.Result);
  }
  const size_t count = sweeps.size();
  // The test of `name`, added with an empty line per run when new.
  const auto testNamed = [&](const std::string& name) -> TTrendTest& {
    // The reference returned points into trend.Tests, and a later call that adds a test may
    // invalidate it. Use it before calling again, as both callers do.
    for (TTrendTest& test : trend.Tests) {
      if (test.Name == name) {
        return test;
      }
    }
    TTrendTest& test = trend.Tests.emplace_back(TTrendTest{name, {}});
    // This order of loops is what RunSlot computes its index from; change both together. Each line
    // gets `count` entries at once, so that entry i exists for each sweep, measured or not.
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        test.Runs.push_back({t, r, std::vector<std::optional<double>>(count),
                             std::vector<std::optional<TInterval>>(count),
                             std::vector<bool>(count, false)});
      }
    }
    return test;
  };
  for (size_t i = 0; i < count; ++i) {
    const TSweepResult& sweep = sweeps[i].Result;
    // Stays valid through this turn of the loop, as trend.Sweeps grows only here.
    TTrendSweep& point =
        trend.Sweeps.emplace_back(TTrendSweep{sweeps[i].Id, sweeps[i].Date, {}, 0});
    for (int32_t k = 0; k < sweep.Plan.RunCount(); ++k) {
      const TRunKey key = sweep.Plan.Run(k);
      const TRunResult& run = sweep.Run(key);
      if (run.Status == TRunStatus::Measured) {
        TTrendRun& line =
            testNamed(sweep.Plan.Test(key.TestPos).Name).Runs[RunSlot(key.Temporal, key.Radius)];
        line.Fps[i] = run.Rate;
        line.Intervals[i] = RunRateInterval(sweep, key);
      }
    }
    // Walks back from the sweep just before: for i = 3, j is 2, 1, 0. The decrement inside the
    // test keeps the unsigned j from wrapping, and the oldest sweep, i = 0, gets no baseline.
    for (size_t j = i; j-- > 0;) {
      const TSweepResult& baseline = sweeps[j].Result;
      // An empty answer means that the two compare. Asked first, so that no comparison is worked
      // out for a pair that cannot have one.
      if (!Incomparable(baseline, sweep).empty()) {
        continue;
      }
      const TJudgedComparison judged = CompareStored(view, baseline, view.SweepName(sweeps[j].Id),
                                                     sweep, view.SweepName(sweeps[i].Id),
                                                     sweeps[i].Id, kDefaultTolerancePercent, &read);
      // Comparing can still fail here; the search then goes on to an earlier sweep.
      if (!judged.Comparison) {
        continue;
      }
      const TComparison& comparison = *judged.Comparison;
      point.Baseline = sweeps[j].Id;
      point.SlowerCount = comparison.SlowerCount;
      for (const TRunComparison& run : comparison.Runs) {
        if (const TRunVerdict* shown = run.Shown(); shown && shown->Outcome == TOutcome::Slower) {
          testNamed(run.Test).Runs[RunSlot(run.T, run.R)].Slower[i] = true;
        }
      }
      // The nearest earlier sweep that compares is the baseline; older ones are not looked at.
      break;
    }
  }
  std::stable_sort(trend.Tests.begin(), trend.Tests.end(),
                   [](const TTrendTest& a, const TTrendTest& b) {
                     return CatalogueRank(a.Name) < CatalogueRank(b.Name);
                   });
  return trend;
}
