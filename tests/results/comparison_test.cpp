// SPDX-License-Identifier: Apache-2.0
#include "comparison.h"

#include <gtest/gtest.h>

#include <cmath>

#include "comparison_table.h"
#include "fixtures.h"
#include "history_table.h"

namespace {

TEST(Comparison, RatiosTotalsAndTheGeometricMean) {
  const TSweepResult baseline = Fixture("complete.json");
  TSweepResult current = baseline;
  current.Runs[0].Rate = 2000.5 * 2.0;             // faster
  current.Runs[1].Rate = 800.25 * 0.96;            // slower, within 5%
  current.Runs[kRunsPerTest].Rate = 1000.0 * 0.5;  // slower by half
  current.Runs[kRunsPerTest + 1] = TRunResult{};   // not measured this time
  current.Status = TSweepStatus::Stopped;

  const TComparison comparison = Compare(baseline, current, 5.0);
  ASSERT_EQ(comparison.Runs.size(), 24u);
  EXPECT_DOUBLE_EQ(*comparison.Runs[0].Ratio, 2.0);
  EXPECT_FALSE(comparison.Runs[0].Slower);
  EXPECT_FALSE(comparison.Runs[1].Slower);
  EXPECT_TRUE(comparison.Runs[12].Slower);
  EXPECT_FALSE(comparison.Runs[13].Ratio);
  EXPECT_EQ(comparison.RatioCount, 23);
  EXPECT_EQ(comparison.SlowerCount, 1);
  EXPECT_NEAR(*comparison.GeometricMean, std::pow(2.0 * 0.96 * 0.5, 1.0 / 23), 1e-12);
  ASSERT_EQ(comparison.Tests.size(), 2u);
  EXPECT_EQ(comparison.Tests[0].BaselineTotal, baseline.TotalScore(0));
  EXPECT_FALSE(comparison.Tests[1].Total);

  EXPECT_EQ(SlowerRunsLine(comparison),
            "1 of 23 runs slower than the baseline by more than 5%: Test3 Ver.110227B Radius(1,0)");
  EXPECT_EQ(SlowerRunsLine(Compare(baseline, current, 60.0)), "");
  std::vector<std::string> expected = {
      "Comparison of sweep 2 with the baseline sweep 1 (rates in fps; slower: by more than 5%)",
      "Test               Run          Baseline     This  Ratio",
      "Test2 Ver.110227A  Radius(1,0)   2000.50  4001.00  2.000",
      "Test2 Ver.110227A  Radius(2,0)    800.25   768.24  0.960"};
  const auto same = [&](const std::string& test, const char* rate, int from) {
    for (int k = from; k < kRunsPerTest; ++k) {
      const TRunKey key = baseline.Plan.Run(k);
      expected.push_back(test + "  Radius(" + std::to_string(key.Radius) + "," +
                         std::to_string(key.Temporal) + ")   " + rate + "  " + rate + "  1.000");
    }
  };
  same("Test2 Ver.110227A", " 100.00", 2);
  expected.push_back("Test2 Ver.110227A  TotalScore      20246    22157  1.094");
  expected.push_back("Test3 Ver.110227B  Radius(1,0)   1000.00   500.00  0.500  slower");
  expected.push_back("Test3 Ver.110227B  Radius(2,0)    400.00        -      -");
  same("Test3 Ver.110227B", "  50.00", 2);
  expected.push_back("Test3 Ver.110227B  TotalScore      10122        -      -");
  expected.push_back("Geometric mean of the 23 ratios: 0.998");
  EXPECT_EQ(ComparisonLines(comparison, "sweep 1", "sweep 2"), expected);
}

TEST(Comparison, RefusesAnotherSchemaFrameSizeOrSchedule) {
  const TSweepResult baseline = Fixture("complete.json");
  EXPECT_EQ(Incomparable(baseline, baseline), "");
  TSweepResult other = baseline;
  other.SchemaVersion = 1;
  EXPECT_EQ(Incomparable(baseline, other),
            "the baseline is of result schema 2, this one of schema 1");
  other.SchemaVersion = 3;  // the same work as 2, with what the machine did
  EXPECT_EQ(Incomparable(baseline, other), "");
  other = baseline;
  other.FrameWidth = 1440;
  other.FrameHeight = 1080;
  EXPECT_EQ(Incomparable(baseline, other),
            "the baseline's frame size is 720x480, this one's 1440x1080");
  EXPECT_EQ(Incomparable(baseline, TSweepResult(TSweepPlan({1, 2, 3}), 720, 480)),
            "the baseline ran the tests 1,2, this one 1,2,3");
}

TEST(HistoryTable, FitsEightyColumns) {
  const std::vector<THistoryEntry> history = {
      {1234,
       "2026-12-15T08:10:00Z",
       std::string(90, 'A'),
       1440,
       1080,
       {0, 1, 2, 3},
       "complete",
       {99999, 100499, 1234567, 99999999}},
      {7,
       "2026-12-14T23:59:59Z",
       "llvmpipe (LLVM 15.0.6, 256 bits)",
       12,
       6,
       {3},
       "stopped",
       {std::nullopt}},
  };
  EXPECT_EQ(HistoryLines(history),
            (std::vector<std::string>{
                "  ID  Date (UTC)        Size       Tests    Status    Totals",
                "      Adapter",
                "1234  2026-12-15 08:10  1440x1080  0,1,2,3  complete  99999 100k 1235k 100000k",
                "      " + std::string(71, 'A') + "...",
                "   7  2026-12-14 23:59  12x6       3        stopped   -",
                "      llvmpipe (LLVM 15.0.6, 256 bits)",
            }));
  EXPECT_EQ(HistoryLines({}), std::vector<std::string>{"No sweep is stored yet."});
}

}  // namespace
