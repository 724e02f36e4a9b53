// SPDX-License-Identifier: Apache-2.0
// The web server's pieces without a server: escaping, --listen, what the pages work out
// and how they answer bad parameters.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "html_escape.h"
#include "page_data.h"
#include "result_intervals.h"
#include "web_options.h"

namespace {

// Runs each text through Escaped and compares the whole string. An ampersand is escaped even when
// it already begins an entity, so `&lt;` in the input becomes `&amp;lt;` and the reader sees the
// text as typed.
TEST(Escaped, LeavesNoMarkup) {
  // The UTF-8 case passes through unchanged. Its literal is split in two because a hex escape
  // takes every hex digit that follows, and the `f` of `fik` would be read as part of `\xa4`.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Radeon RX 7600", "Radeon RX 7600"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a\" onmouseover='x'", "a&quot; onmouseover=&#39;x&#39;"},
      {"&lt; stays text", "&amp;lt; stays text"},
      {"Gr\xc3\xa4"
       "fik",
       "Gr\xc3\xa4"
       "fik"},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(Escaped(text), escaped) << text;
  }
}

TEST(ParseListen, TakesNumericAddressesAndPortsOnly) {
  // Ports 0 and 65535 are the two ends of the accepted range. An IPv6 address is written in
  // brackets, which are no longer there in the parsed address.
  const std::vector<std::tuple<std::string, std::string, int>> good = {
      {"127.0.0.1:8765", "127.0.0.1", 8765},
      {"0.0.0.0:0", "0.0.0.0", 0},
      {"[::1]:65535", "::1", 65535},
  };
  for (const auto& [text, address, port] : good) {
    const std::optional<TListenAddress> listen = ParseListen(text);
    // The assertion stops the test here, since the next lines dereference the optional.
    ASSERT_TRUE(listen) << text;
    EXPECT_EQ(listen->Address.toString().toStdString(), address);
    EXPECT_EQ(listen->Port, port);
  }
  // Each entry breaks one rule: a host name in place of an address, a port that is absent, empty,
  // above 65535, negative or followed by a letter, no address, IPv6 without brackets, IPv4 within
  // them, and a space before the colon.
  for (const char* bad :
       {"localhost:80", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:-1",
        "127.0.0.1:80x", ":80", "::1:80", "[127.0.0.1]:80", "127.0.0.1 :80"}) {
    EXPECT_FALSE(ParseListen(bad)) << bad;
  }
}

TEST(ParseWebCommandLine, RefusesABadListenAndDefaultsToThisMachine) {
  // A refused command line carries no Options; the caller gets an exit status and the text to
  // print instead. The message has to quote both the option and the value it refused.
  const TWebCommandLine bad = ParseWebCommandLine({"taluvic-web", "--listen", "example.org:80"});
  EXPECT_FALSE(bad.Options);
  EXPECT_EQ(bad.ExitStatus, 2);
  EXPECT_NE(bad.Output.find("--listen: bad value 'example.org:80'"), std::string::npos);

  const TWebCommandLine plain = ParseWebCommandLine({"taluvic-web"});
  ASSERT_TRUE(plain.Options);
  EXPECT_EQ(plain.Options->Listen.Address, QHostAddress(QHostAddress::LocalHost));
}

TEST(ParseWebCommandLine, TakesTheFleetWithOrWithoutItsUrl) {
  // The value of --fleet is optional: the flag alone must parse and still switch Fleet on.
  const TWebCommandLine plain = ParseWebCommandLine({"taluvic-web", "--fleet"});
  ASSERT_TRUE(plain.Options);
  EXPECT_TRUE(plain.Options->Fleet);
  EXPECT_EQ(plain.Options->FleetUrl, "");
  const TWebCommandLine url =
      ParseWebCommandLine({"taluvic-web", "--fleet", "postgresql://fleet@lab/taluvic"});
  ASSERT_TRUE(url.Options);
  EXPECT_EQ(url.Options->FleetUrl, "postgresql://fleet@lab/taluvic");
  // Refused are a URL without --fleet before it, a second value after the first, and --fleet
  // together with --results-db.
  for (const QStringList& bad : {QStringList{"taluvic-web", "postgresql://fleet@lab/taluvic"},
                                 QStringList{"taluvic-web", "--fleet", "a", "b"},
                                 QStringList{"taluvic-web", "--fleet", "--results-db", "x"}}) {
    const TWebCommandLine refused = ParseWebCommandLine(bad);
    EXPECT_FALSE(refused.Options) << bad.join(' ').toStdString();
    EXPECT_EQ(refused.ExitStatus, 2);
  }
}

// Repeated --host-name options add up in the order given. One bad name refuses the whole command
// line, even after a good one.
TEST(ParseWebCommandLine, TakesEachHostNameGivenAndRefusesOneWithAPort) {
  const TWebCommandLine names = ParseWebCommandLine(
      {"taluvic-web", "--host-name", "bench-lab.example", "--host-name", "bench"});
  ASSERT_TRUE(names.Options);
  EXPECT_EQ(names.Options->HostNames, (std::vector<std::string>{"bench-lab.example", "bench"}));
  const TWebCommandLine bad =
      ParseWebCommandLine({"taluvic-web", "--host-name", "bench", "--host-name", "bench:8765"});
  EXPECT_FALSE(bad.Options);
  EXPECT_EQ(bad.ExitStatus, 2);
  EXPECT_NE(bad.Output.find("--host-name: bad name 'bench:8765'"), std::string::npos);
}

// A store of `count` sweeps, every one the complete fixture.
class TFakeView : public TResultsView {
 public:
  explicit TFakeView(int64_t count) : FCount(count) {}
  bool NamesMachines() const override { return false; }
  // The filter is ignored here and in Page, so a query for another size or status still finds all
  // `count` sweeps.
  int64_t Count(const TSweepFilter&) override { return FCount; }
  // Lists the ids downwards from the highest. With 120 sweeps, offset 100 and limit 50 it starts
  // at id 20 and ends at 1, giving 20 lines; an offset of 120 or more starts at zero or below and
  // gives none.
  std::vector<TSweepLine> Page(const TSweepFilter&, int64_t offset, int32_t limit) override {
    std::vector<TSweepLine> lines;
    for (int64_t id = FCount - offset; id > 0 && static_cast<int32_t>(lines.size()) < limit; --id) {
      lines.push_back(
          {std::to_string(id), "2026-12-15T08:10:00Z", "h", "a", 720, 480, {1, 2}, "complete", {}});
    }
    return lines;
  }
  TSweepFacets Facets() override { return {}; }
  std::vector<TLeaderRow> Leaderboard() override { return {}; }
  // Compares the id as text with each number from 1 to FCount, so `0`, `121` or `<b>` simply match
  // nothing and no parsing can fail.
  std::optional<THostedSweep> Sweep(const std::string& id) override {
    for (int64_t k = 1; k <= FCount; ++k) {
      if (id == std::to_string(k)) {
        return THostedSweep{"h", Fixture("complete.json")};
      }
    }
    return std::nullopt;
  }
  // Without a history: every comparison's noise is the samples'.
  std::vector<TSweepLine> History() override { return {}; }
  std::string SweepName(const std::string& id) const override { return "sweep " + id; }
  std::optional<std::string> Find(const std::string&) override { return std::nullopt; }
  std::vector<std::string> Latest(const std::optional<TSweepMatch>&, int32_t,
                                  const std::optional<std::string>&,
                                  const std::optional<std::string>&) override {
    return {};
  }
  TModelSweeps ModelSweeps(const TSweepMatch&, int32_t, const std::string&, int32_t) override {
    return {};
  }

 private:
  int64_t FCount;
};

// Three sweeps of one adapter with another of a different size between them: the third is
// marked against the first comparable one before it, the second.
TEST(TrendOf, MarksSlowerRunsAgainstTheLatestComparableSweep) {
  // Every run gets samples about its rate (the file has rates only): a verdict needs them.
  TSweepResult complete = Fixture("complete.json");
  for (TRunResult& run : complete.Runs) {
    run.SamplesDone = 4;
    // A sample counts whole frames, so the fraction of the rate is dropped.
    const auto frames = static_cast<int32_t>(run.Rate);
    run.Samples = {TSample{frames, 1.0}, TSample{frames, 1.01}, TSample{frames, 0.99},
                   TSample{frames, 1.02}};
    // The third sample has the shortest time for the same frames, so the run's rate is that of its
    // fastest sample. The sweeps below are copied from `complete` after this loop and so have the
    // samples too.
    run.Rate = run.Samples[2].Rate();
  }
  TSweepResult otherSize = complete;
  otherSize.FrameWidth = 16;
  TSweepResult slower = complete;
  // The rate is halved and the seconds of each sample doubled, which keeps the run's rate and its
  // samples in agreement.
  slower.Runs[5].Rate /= 2.0;
  for (TSample& sample : slower.Runs[5].Samples) {
    sample.Seconds *= 2.0;
  }
  const TRunKey halved = slower.Plan.Run(5);
  // The sweeps are handed to TrendOf directly; the view holds none and its history is empty.
  TFakeView empty(0);
  const TTrend trend = TrendOf(
      empty,
      {{"1", "d1", complete}, {"2", "d2", complete}, {"3", "d3", otherSize}, {"4", "d4", slower}});

  ASSERT_EQ(trend.Sweeps.size(), 4u);
  // The first sweep has nothing before it and the third nothing of its own size, so neither has a
  // baseline. The fourth passes over the third and takes the second.
  EXPECT_FALSE(trend.Sweeps[0].Baseline);
  EXPECT_EQ(trend.Sweeps[1].Baseline, "1");
  EXPECT_FALSE(trend.Sweeps[2].Baseline);
  EXPECT_EQ(trend.Sweeps[3].Baseline, "2");
  EXPECT_EQ(trend.Sweeps[3].SlowerCount, 1);
  ASSERT_EQ(trend.Tests.size(), 2u);
  for (const TTrendTest& test : trend.Tests) {
    for (const TTrendRun& run : test.Runs) {
      // A run is identified by test, temporal and radius together. Only the halved one may be
      // flagged, and only in the fourth sweep.
      const bool isHalved = test.Name == complete.Plan.Test(halved.TestPos).Name &&
                            run.Temporal == halved.Temporal && run.Radius == halved.Radius;
      EXPECT_EQ(run.Slower, (std::vector<bool>{false, false, false, isHalved}));
      ASSERT_EQ(run.Fps.size(), 4u);
    }
  }
  // Runs lie in blocks by temporal, with the radii counted from kMinRadius inside each block.
  // TestPos is a position in the plan, so it can index trend.Tests only where the plan is in
  // catalogue order.
  const TTrendRun& run = trend.Tests[halved.TestPos]
                             .Runs[halved.Temporal * kRadiiPerBlock + halved.Radius - kMinRadius];
  EXPECT_EQ(run.Fps[3], slower.Runs[5].Rate);
}

// A sweep that ran Test4 before Test1: the trend shows Test1 first, each run with the
// interval its own sweep states.
TEST(TrendOf, ListsTestsInTheCatalogueOrderWithEachSweepsIntervals) {
  TSweepResult sweep(TSweepPlan({3, 0}), 16, 8);
  // Index 0 is the first run of the test planned first, and kRunsPerTest + 5 the sixth run of the
  // one planned second. All others stay unmeasured.
  for (const int32_t index : {0, kRunsPerTest + 5}) {
    TRunResult& run = sweep.Runs[static_cast<size_t>(index)];
    run.Status = TRunStatus::Measured;
    run.Samples = {TSample{100, 1.0}, TSample{90, 1.0}, TSample{95, 1.0}, TSample{99, 1.0}};
    run.SamplesDone = kSamplesPerRun;
    run.Rate = 100.0;
  }
  TFakeView empty(0);
  const TTrend trend = TrendOf(empty, {{"1", "d1", sweep}});

  ASSERT_EQ(trend.Tests.size(), 2u);
  EXPECT_EQ(trend.Tests[0].Name, TestInfos[0].Name);
  EXPECT_EQ(trend.Tests[1].Name, TestInfos[3].Name);
  for (const int32_t index : {0, kRunsPerTest + 5}) {
    const TRunKey key = sweep.Plan.Run(index);
    // The plan is the reverse of the catalogue order, so plan position 0 is found at trend
    // position 1 and the other way round.
    const TTrendTest& test = trend.Tests[key.TestPos == 0 ? 1 : 0];
    const TTrendRun& run = test.Runs[key.Temporal * kRadiiPerBlock + key.Radius - kMinRadius];
    ASSERT_TRUE(run.Intervals[0]) << index;
    // The bounds are compared exactly: the trend must carry the interval RunRateInterval gives for
    // the same sweep and run, not one worked out differently.
    const std::optional<TInterval> stated = RunRateInterval(sweep, key);
    EXPECT_EQ(run.Intervals[0]->Low, stated->Low);
    EXPECT_EQ(run.Intervals[0]->High, stated->High);
  }
  EXPECT_FALSE(trend.Tests[0].Runs[0].Intervals[0]);  // not measured
}

// A run's phases over all its samples' timed passes, a frame at a time; the host's share
// is none where the device's clock overran the wall's.
TEST(RunFigures, GiveEachPhaseASecondsAFrame) {
  TSweepResult sweep(TSweepPlan({1}), 16, 8);
  // Each phase entry is frames, wall seconds, upload, filter and read-back. The first case sums to
  // 20 frames in 2.2 s, of which the device took 1.6, leaving the host 0.6 / 20 = 0.03. In the
  // second the device's 0.5 s exceed the wall's 0.3, so the host's share is 0 and not negative.
  const std::vector<std::pair<std::vector<TPhaseTimes>, std::optional<TFramePhases>>> cases = {
      {{{10, 1.0, 0.1, 0.5, 0.1}, {10, 1.2, 0.1, 0.7, 0.1}},
       TFramePhases{20, 0.01, 0.06, 0.01, 0.03}},
      {{{4, 0.3, 0.1, 0.3, 0.1}}, TFramePhases{4, 0.025, 0.075, 0.025, 0.0}},
      {{}, std::nullopt},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    TRunResult& run = sweep.Runs[k];
    run.Status = TRunStatus::Measured;
    run.Samples = {TSample{10, 1.0}, TSample{10, 1.0}, TSample{10, 1.0}, TSample{10, 1.0}};
    run.SamplesDone = kSamplesPerRun;
    run.Rate = 10.0;
    run.Phases = cases[k].first;
  }
  // Only the runs filled above are measured, so there is one figure for each case, in the same
  // order, which lets `k` index both.
  const std::vector<TRunFigures> figures = RunFigures(sweep);
  ASSERT_EQ(figures.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::optional<TFramePhases>& phases = figures[k].Phases;
    const std::optional<TFramePhases>& expected = cases[k].second;
    ASSERT_EQ(phases.has_value(), expected.has_value()) << k;
    if (expected) {
      EXPECT_EQ(phases->Frames, expected->Frames) << k;
      // The sums of decimal fractions are not exact in binary, hence a tolerance for the times;
      // the frame count is a whole number and must match exactly.
      EXPECT_NEAR(phases->Upload, expected->Upload, 1e-12) << k;
      EXPECT_NEAR(phases->Filter, expected->Filter, 1e-12) << k;
      EXPECT_NEAR(phases->ReadBack, expected->ReadBack, 1e-12) << k;
      EXPECT_NEAR(phases->Host, expected->Host, 1e-12) << k;
    }
  }
}

TEST(PageLoaders, AnswerBadParametersAndMissingSweeps) {
  TFakeView view(120);
  // A value that cannot be valid answers 400, while a well-formed page past the last one answers
  // 404: 120 sweeps fill three pages, so page 4 is missing.
  const std::vector<std::pair<QString, int>> lists = {
      {"size=big", 400},
      {"status=gone", 400},
      {"page=0", 400},
      {"page=x", 400},
      {"page=4", 404},
      {"page=3", 200},
      {"size=16x8&status=failed", 200},
      {"adapter=" + QString(1025, 'a'), 400},
  };
  for (const auto& [query, status] : lists) {
    const TLoaded<TSweepList> list = LoadSweepList(view, QUrlQuery(query));
    const int answer =
        std::holds_alternative<TPageProblem>(list) ? std::get<TPageProblem>(list).Status : 200;
    EXPECT_EQ(answer, status) << query.toStdString();
  }

  const TLoaded<TSweepList> last = LoadSweepList(view, QUrlQuery("page=3"));
  ASSERT_TRUE(std::holds_alternative<TSweepList>(last));
  EXPECT_EQ(std::get<TSweepList>(last).Lines.size(), 20u);  // 120 = 50 + 50 + 20

  // An id that names no sweep is a 404 whatever its form; `%3Cb%3E` is an encoded `<b>`.
  for (const char* id : {"id=121", "id=0", "id=%3Cb%3E"}) {
    EXPECT_EQ(std::get<TPageProblem>(LoadSweepPage(view, QUrlQuery(id))).Status, 404) << id;
  }
  EXPECT_EQ(std::get<TPageProblem>(LoadSweepPage(view, QUrlQuery(""))).Status, 400);
  // A comparison needs both its sweeps and a trend both adapter and size; leaving one out is a bad
  // request.
  EXPECT_EQ(std::get<TPageProblem>(LoadComparison(view, QUrlQuery("baseline=1"))).Status, 400);
  EXPECT_EQ(std::get<TPageProblem>(LoadTrend(view, QUrlQuery("adapter=a"))).Status, 400);
  // The fake gives the same fixture for both ids, so no run can be slower.
  const TLoaded<TComparisonPage> same = LoadComparison(view, QUrlQuery("baseline=1&current=2"));
  ASSERT_TRUE(std::holds_alternative<TComparisonPage>(same));
  EXPECT_EQ(std::get<TComparisonPage>(same).Comparison->SlowerCount, 0);
}

// A record that is not a sound sweep (another machine's, on the fleet) is left out of the
// trend, which shows the others, where it answered 500 for everyone.
TEST(PageLoaders, ATrendLeavesOutASweepThatCannotBeRead) {
  // Only reading sweep 2 fails. Count and Page still report all three, so the loader meets the bad
  // one among good ones and has to catch the error for that sweep alone.
  class TOneUnsound final : public TFakeView {
   public:
    TOneUnsound() : TFakeView(3) {}
    std::optional<THostedSweep> Sweep(const std::string& id) override {
      if (id == "2") {
        throw TStoreError("sweep 2 is not a taluvic result: 'status' is missing");
      }
      return TFakeView::Sweep(id);
    }
  } view;
  const TLoaded<TTrend> trend = LoadTrend(view, QUrlQuery("adapter=a&size=720x480"));
  ASSERT_TRUE(std::holds_alternative<TTrend>(trend));
  EXPECT_EQ(std::get<TTrend>(trend).Sweeps.size(), 2u);
}

}  // namespace
