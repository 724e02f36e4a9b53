#include "comparison.h"

#include <gtest/gtest.h>

#include "comparison_table.h"
#include "fixtures.h"
#include "history_table.h"

namespace {

TEST(Comparison, RatiosTotalsAndTheGeometricMean) {
  const TResultDocument baseline = Fixture("complete.json");
  TResultDocument current = baseline;
  current.Tests[0].Runs[0].Fps = 2000.5 * 2.0;   // faster
  current.Tests[0].Runs[1].Fps = 800.25 * 0.96;  // slower, within 5%
  current.Tests[1].Runs[0].Fps = 1000.0 * 0.5;   // slower by half
  current.Tests[1].Runs[1].Fps.reset();          // not measured this time
  current.Tests[1].TotalScore.reset();

  const TComparison comparison = Compare(baseline, current, 5.0);
  ASSERT_EQ(comparison.Runs.size(), 4u);
  EXPECT_DOUBLE_EQ(*comparison.Runs[0].Ratio, 2.0);
  EXPECT_FALSE(comparison.Runs[0].Slower);
  EXPECT_FALSE(comparison.Runs[1].Slower);
  EXPECT_TRUE(comparison.Runs[2].Slower);
  EXPECT_FALSE(comparison.Runs[3].Ratio);
  EXPECT_EQ(comparison.RatioCount, 3);
  EXPECT_EQ(comparison.SlowerCount, 1);
  EXPECT_NEAR(*comparison.GeometricMean, std::cbrt(2.0 * 0.96 * 0.5), 1e-12);
  ASSERT_EQ(comparison.Tests.size(), 2u);
  EXPECT_EQ(comparison.Tests[0].BaselineTotal, 1111.1);
  EXPECT_FALSE(comparison.Tests[1].Total);

  EXPECT_EQ(SlowerRunsLine(comparison),
            "1 of 3 runs slower than the baseline by more than 5%: Test3 Ver.110227B Radius(1,0)");
  EXPECT_EQ(SlowerRunsLine(Compare(baseline, current, 60.0)), "");
  EXPECT_EQ(ComparisonLines(comparison, "sweep 1", "sweep 2"),
            (std::vector<std::string>{
                "Comparison of sweep 2 with the baseline sweep 1 (rates in fps; slower: by more "
                "than 5%)",
                "Test               Run          Baseline     This  Ratio",
                "Test2 Ver.110227A  Radius(1,0)   2000.50  4001.00  2.000",
                "Test2 Ver.110227A  Radius(2,0)    800.25   768.24  0.960",
                "Test2 Ver.110227A  TotalScore       1111     1111  1.000",
                "Test3 Ver.110227B  Radius(1,0)   1000.00   500.00  0.500  slower",
                "Test3 Ver.110227B  Radius(2,0)    400.00        -      -",
                "Test3 Ver.110227B  TotalScore        556        -      -",
                "Geometric mean of the 3 ratios: 0.986",
            }));
}

TEST(Comparison, RefusesAnotherSchemaFrameSizeOrSchedule) {
  const TResultDocument baseline = Fixture("complete.json");
  EXPECT_EQ(Incomparable(baseline, baseline), "");
  TResultDocument other = baseline;
  other.SchemaVersion = 1;
  EXPECT_EQ(Incomparable(baseline, other),
            "the baseline is of result schema 2, this one of schema 1");
  other = baseline;
  other.FrameWidth = 1440;
  other.FrameHeight = 1080;
  EXPECT_EQ(Incomparable(baseline, other),
            "the baseline's frame size is 720x480, this one's 1440x1080");
  EXPECT_EQ(IncomparableShape(baseline, 720, 480, {1, 2, 3}),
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
