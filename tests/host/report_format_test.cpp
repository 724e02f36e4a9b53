#include "report_format.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportFormat, ScoresRoundHalvesUpFromUnroundedSums) {
  EXPECT_EQ(RoundScore(2.5), 3);
  EXPECT_EQ(RoundScore(2.4999), 2);
  EXPECT_EQ(RoundScore(0.0), 0);
  EXPECT_EQ(RoundScore(9007199254740.5), 9007199254741);
  EXPECT_DOUBLE_EQ(RunScore(123.25, 1, 0), 123.25);
  EXPECT_DOUBLE_EQ(RunScore(2.0, 4, 2), 90.0);
}

TEST(ReportFormat, ColumnsWidenAndNeverCut) {
  EXPECT_EQ(RadiusLine(1, 0, 5.0, "."), "Radius(1,0)    5.00fps");
  EXPECT_EQ(RadiusLine(4, 2, 1234567.891, ","), "Radius(4,2)1234567,89fps");
  EXPECT_EQ(TableRow(2, 1, {1234.565, 0.004}, ","), "Radius(2,1) 1234,57fps,    0,00fps");
}

}  // namespace
