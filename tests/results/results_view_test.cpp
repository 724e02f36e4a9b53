// SPDX-License-Identifier: Apache-2.0
// The one read view over both stores: the same sweeps in this machine's store and on a
// fleet's server read the same through it, the host being the processor here and the
// pushing machine there.
#include "results_view.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "fixtures.h"
#include "fleet_schema.h"
#include "fleet_store.h"
#include "fleet_test.h"
#include "fleet_view.h"
#include "local_view.h"
#include "sweep_id.h"

namespace {

using namespace std::chrono_literals;

struct TPlaced {
  TSweepResult Result;
  std::string Processor;
  std::string Machine;
};

class ResultsView : public TFleetTest {
 protected:
  // Four sweeps of three machines: two complete ones of one adapter, a day apart, the
  // second measuring twice the rates (an even count, so the median is the mean of the
  // two); an older one of another adapter; a failed one with no start, stored last.
  void SetUp() override {
    TFleetTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    TSweepResult complete = Fixture("complete.json");
    TSweepResult faster = complete;
    faster.StartTime = *complete.StartTime - 24h;
    for (TRunResult& run : faster.Runs) {
      run.Rate *= 2.0;
      for (TSample& sample : run.Samples) {
        sample.Seconds /= 2.0;
      }
    }
    TSweepResult other = complete;
    other.StartTime = *complete.StartTime - 48h;
    other.Adapter.Name = "' OR 1=1 -- <b>Other</b>";
    Sweeps = {{complete, "CPU A", "bench-a"},
              {faster, "CPU B", "bench-b"},
              {other, "CPU B", "bench-b"},
              {Fixture("failed.json"), "CPU C", "bench-c"}};
    TResultsStore local(Path());
    TFleetStore fleet(Url, {10s});
    for (TPlaced& sweep : Sweeps) {
      if (!sweep.Result.Host) {
        sweep.Result.Host.emplace();
      }
      sweep.Result.Host->Processor = sweep.Processor;
      sweep.Result.Id = StableSweepId(sweep.Result);
      local.Add(sweep.Result);
      fleet.Add(sweep.Result, sweep.Machine);
    }
  }

  std::string Path() const { return FDir.filePath("results.sqlite").toStdString(); }

  // The host of a placed sweep as `view` names it.
  static std::string Host(const TResultsView& view, const TPlaced& sweep) {
    return view.NamesMachines() ? sweep.Machine : sweep.Processor;
  }

  QTemporaryDir FDir;
  std::vector<TPlaced> Sweeps;
};

TEST_F(ResultsView, BothStoresListFilterAndLoadTheSameSweeps) {
  TLocalView local(Path());
  TFleetView fleet(Url, 10s);
  for (TResultsView* view : std::initializer_list<TResultsView*>{&local, &fleet}) {
    SCOPED_TRACE(view->NamesMachines() ? "fleet" : "local");
    const std::vector<TSweepLine> lines = view->Page({}, 0, 10);
    // The failed sweep has no start: it is dated when stored, now, the newest.
    ASSERT_EQ(lines.size(), 4u);
    for (size_t k = 0; k < lines.size(); ++k) {
      const TPlaced& placed = Sweeps[(k + 3) % 4];
      EXPECT_EQ(lines[k].Host, Host(*view, placed));
      EXPECT_EQ(lines[k].Adapter, placed.Result.Adapter.Name);
      EXPECT_EQ(lines[k].Schedule, placed.Result.Plan.Schedule());
      const std::optional<THostedSweep> sweep = view->Sweep(lines[k].Id);
      ASSERT_TRUE(sweep);
      EXPECT_EQ(sweep->Result, placed.Result);
      EXPECT_EQ(sweep->Host, lines[k].Host);
    }
    EXPECT_EQ(RoundedTotals(lines[1]), (std::vector<std::optional<int64_t>>{20246, 10122}));
    EXPECT_EQ(lines[1].Totals[0].Test, "Test2 Ver.110227A");
    EXPECT_EQ(lines[1].Date, "2026-12-15T08:10:00Z");
    EXPECT_EQ(view->Page({}, 1, 2).at(1).Adapter, Sweeps[1].Result.Adapter.Name);

    const std::vector<std::pair<TSweepFilter, int64_t>> filters = {
        {{}, 4},
        {{.Host = Host(*view, Sweeps[1])}, 2},
        {{.Adapter = Sweeps[2].Result.Adapter.Name}, 1},
        {{.Adapter = "' OR 1=1 --"}, 0},
        {{.FrameWidth = 720, .FrameHeight = 480, .Status = "complete"}, 3},
        {{.FrameWidth = 16, .FrameHeight = 8}, 0},
        {{.Host = Host(*view, Sweeps[1]), .Status = "failed"}, 0},
    };
    for (const auto& [filter, count] : filters) {
      EXPECT_EQ(view->Count(filter), count)
          << filter.Host.value_or("") << filter.Adapter.value_or("");
      EXPECT_EQ(view->Page(filter, 0, 10).size(), static_cast<size_t>(count));
    }

    const TSweepFacets facets = view->Facets();
    EXPECT_EQ(facets.Hosts, view->NamesMachines()
                                ? (std::vector<std::string>{"bench-a", "bench-b", "bench-c"})
                                : (std::vector<std::string>{"CPU A", "CPU B", "CPU C"}));
    EXPECT_EQ(facets.Sizes, (std::vector<std::string>{"720x480"}));
    EXPECT_EQ(facets.Statuses, (std::vector<std::string>{"complete", "failed"}));

    for (const std::string id :
         {"", "0", "-1", "1x", "00000000-0000-0000-0000-000000000000", "'; DROP TABLE sweep; --"}) {
      EXPECT_FALSE(view->Sweep(id)) << id;
    }
  }
  // Each store's ids are its own.
  EXPECT_FALSE(local.Sweep(Sweeps[0].Result.Id));
  EXPECT_FALSE(fleet.Sweep("1"));
}

TEST_F(ResultsView, BothStoresRankTheSameLeaderboard) {
  TLocalView local(Path());
  TFleetView fleet(Url, 10s);
  const std::vector<TLeaderRow> rows = local.Leaderboard();
  // Two tests, each of two adapters; the failed sweep is no part of it.
  ASSERT_EQ(rows.size(), 4u);
  const TSweepResult& slow = Sweeps[0].Result;
  const TSweepResult& fast = Sweeps[1].Result;
  EXPECT_EQ(rows[0].Adapter, slow.Adapter.Name);
  EXPECT_EQ(rows[0].Test, slow.Plan.Test(0).Name);
  EXPECT_DOUBLE_EQ(rows[0].Best, fast.TotalScore(0));
  EXPECT_DOUBLE_EQ(rows[0].Median, (slow.TotalScore(0) + fast.TotalScore(0)) / 2.0);
  EXPECT_EQ(rows[0].Sweeps, 2);
  EXPECT_EQ(rows[0].Hosts, 2);
  EXPECT_EQ(rows[1].Adapter, Sweeps[2].Result.Adapter.Name);
  EXPECT_EQ(rows[1].Sweeps, 1);

  const std::vector<TLeaderRow> fleetRows = fleet.Leaderboard();
  ASSERT_EQ(fleetRows.size(), rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(fleetRows[k].Adapter, rows[k].Adapter);
    EXPECT_EQ(fleetRows[k].Test, rows[k].Test);
    EXPECT_EQ(fleetRows[k].FrameWidth, rows[k].FrameWidth);
    EXPECT_DOUBLE_EQ(fleetRows[k].Best, rows[k].Best);
    EXPECT_DOUBLE_EQ(fleetRows[k].Median, rows[k].Median);
    EXPECT_EQ(fleetRows[k].Sweeps, rows[k].Sweeps);
    EXPECT_EQ(fleetRows[k].Hosts, rows[k].Hosts);
  }
}

// A history is of sweeps measured alike: the same sample length, slowdown and check of the
// output as well as the same adapter, frame size and schedule.
TEST_F(ResultsView, BothStoresFindAHistoryOfSweepsMeasuredAlike) {
  TSweepResult shorter = Sweeps[0].Result;
  shorter.SampleSeconds = 0.1;
  TSweepResult slowed = Sweeps[0].Result;
  slowed.SlowdownPercent = 20.0;
  TSweepResult unchecked = Sweeps[0].Result;
  unchecked.Verified.reset();
  {
    TResultsStore local(Path());
    TFleetStore fleet(Url, {10s});
    auto later = 0h;
    for (TSweepResult* sweep : {&shorter, &slowed, &unchecked}) {
      later += 1h;  // a sweep of its own, with an id of its own
      sweep->StartTime = *sweep->StartTime + later;
      sweep->Id = StableSweepId(*sweep);
      local.Add(*sweep);
      fleet.Add(*sweep, "bench-a");
    }
  }
  TLocalView local(Path());
  TFleetView fleet(Url, 10s);
  for (TResultsView* view : std::initializer_list<TResultsView*>{&local, &fleet}) {
    SCOPED_TRACE(view->NamesMachines() ? "fleet" : "local");
    EXPECT_EQ(view->Latest(MatchOf(Sweeps[0].Result), 10).size(), 5u);
    EXPECT_EQ(view->Latest(HistoryMatchOf(Sweeps[0].Result), 10).size(), 2u);
    for (const TSweepResult* sweep : {&shorter, &slowed, &unchecked}) {
      const std::vector<std::string> ids = view->Latest(HistoryMatchOf(*sweep), 10);
      ASSERT_EQ(ids.size(), 1u);
      EXPECT_EQ(view->Sweep(ids[0])->Result.Id, sweep->Id);
    }
  }
}

// The fleet's view reads only: it neither migrates a server nor reads one of another
// schema, and says why.
TEST_F(ResultsView, TheFleetViewRefusesAServerItCannotReadAndChangesNothing) {
  const std::string empty = Server()->NewDatabase(Database + "_empty");
  try {
    TFleetView view(empty, 10s);
    ADD_FAILURE() << "an empty server was read";
  } catch (const TStoreError& error) {
    EXPECT_STREQ(error.what(), "the fleet server holds no sweeps: none was pushed to it yet");
  }
  TPgConnection admin(Server()->AdminConninfo(Database + "_empty"), {10s});
  EXPECT_EQ(FleetSchemaVersion(admin), 0);

  TPgConnection(AdminConninfo(), {10s}).Execute("UPDATE schema_version SET version = 99");
  EXPECT_THROW(TFleetView(Url, 10s), TStoreError);
}

}  // namespace
