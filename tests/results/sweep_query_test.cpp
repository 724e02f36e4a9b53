// SPDX-License-Identifier: Apache-2.0
#include "sweep_query.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "fixtures.h"
#include "results_store.h"
#include "utc_time.h"

namespace {

// A store of three machines' sweeps: two complete ones of one adapter (the later started
// first, so the list's order is by start, not by id), and one failed of another.
class SweepQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TResultsStore store(Path());
    TSweepResult later = Fixture("complete.json");
    TSweepResult earlier = later;
    earlier.StartTime = *earlier.StartTime - std::chrono::hours(24);
    earlier.Host->Processor = "Other CPU";
    Later = std::to_string(store.Add(later));
    Earlier = std::to_string(store.Add(earlier));
    Failed = std::to_string(store.Add(Fixture("failed.json")));
  }

  std::string Path() const { return FDir.filePath("results.sqlite").toStdString(); }

  std::vector<std::string> Ids(const TSweepFilter& filter, int64_t offset = 0, int32_t limit = 10) {
    std::vector<std::string> ids;
    for (const TSweepLine& line : TSweepQuery(Path()).Page(filter, offset, limit)) {
      ids.push_back(line.Id);
    }
    return ids;
  }

  QTemporaryDir FDir;
  std::string Later;
  std::string Earlier;
  std::string Failed;
};

TEST_F(SweepQueryTest, FiltersAndPagesNewestFirst) {
  const std::string radeon = "Radeon RX 7600 (RADV NAVI33)";
  // The failed sweep has no start: the time it was stored, now, makes it the newest.
  EXPECT_EQ(Ids({}), (std::vector<std::string>{Failed, Later, Earlier}));
  EXPECT_EQ(Ids({}, 1, 1), (std::vector<std::string>{Later}));
  EXPECT_EQ(Ids({.Adapter = radeon}), (std::vector<std::string>{Later, Earlier}));
  EXPECT_EQ(Ids({.Host = "Other CPU"}), (std::vector<std::string>{Earlier}));
  EXPECT_EQ(Ids({.Status = "failed"}), (std::vector<std::string>{Failed}));
  EXPECT_EQ(Ids({.FrameWidth = 720, .FrameHeight = 480}).size(), 3u);
  EXPECT_EQ(Ids({.FrameWidth = 16, .FrameHeight = 8}).size(), 0u);
  // A value is bound, never part of the statement.
  EXPECT_EQ(Ids({.Adapter = "' OR 1=1 --"}).size(), 0u);
  EXPECT_EQ(TSweepQuery(Path()).Count({.Adapter = radeon}), 2);

  const TSweepLine line = TSweepQuery(Path()).Page({.Host = "Other CPU"}, 0, 1).at(0);
  EXPECT_EQ(line.Adapter, radeon);
  EXPECT_EQ(line.Date, "2026-12-14T08:10:00Z");
  EXPECT_EQ(line.Status, "complete");
  ASSERT_EQ(line.Totals.size(), 2u);
  EXPECT_EQ(line.Totals[0].Test, "Test2 Ver.110227A");
}

TEST_F(SweepQueryTest, FacetsOfTheStoredSweeps) {
  const TSweepFacets facets = TSweepQuery(Path()).Facets();
  EXPECT_EQ(facets.Hosts, (std::vector<std::string>{"AMD Ryzen 5 7600", "Other CPU"}));
  EXPECT_EQ(facets.Adapters.size(), 2u);
  EXPECT_EQ(facets.Sizes, (std::vector<std::string>{"720x480"}));
  EXPECT_EQ(facets.Statuses, (std::vector<std::string>{"complete", "failed"}));
}

// A page of the list is chosen along the index of its order, never by sorting every sweep.
TEST_F(SweepQueryTest, TheListIsReadAlongItsIndex) {
  TSqliteDatabase database(Path(), TOpenMode::ReadOnly);
  TStatement plan(database, ("EXPLAIN QUERY PLAN SELECT s.id FROM sweep s" +
                             std::string(kSweepsNewestFirst) + " LIMIT 50")
                                .c_str());
  std::string steps;
  while (plan.Step()) {
    steps += plan.Text(3) + "\n";
  }
  EXPECT_NE(steps.find("USING INDEX sweep_by_start"), std::string::npos) << steps;
  EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
}

}  // namespace
