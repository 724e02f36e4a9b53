// SPDX-License-Identifier: Apache-2.0
#include "report_format.h"
#include "score_rules.h"

#include <gtest/gtest.h>

#include <charconv>

namespace {

TEST(ReportFormat, ScoresRoundHalvesUpFromUnroundedSums) {
  EXPECT_EQ(RoundScore(2.5), 3);
  EXPECT_EQ(RoundScore(2.4999), 2);
  EXPECT_EQ(RoundScore(0.0), 0);
  EXPECT_EQ(RoundScore(9007199254740.5), 9007199254741);
  // Both values fit rate * (2r+1)^2 * (2t+1) / 9: a factor of 1 for r=1, t=0, and 81 * 5 / 9 = 45
  // for r=4, t=2, so 2.0 becomes 90.
  EXPECT_DOUBLE_EQ(RunScore(123.25, 1, 0), 123.25);
  EXPECT_DOUBLE_EQ(RunScore(2.0, 4, 2), 90.0);
}

TEST(ReportFormat, ColumnsWidenAndNeverCut) {
  EXPECT_EQ(RadiusLine(1, 0, 5.0, "."), "Radius(1,0)    5.00fps");
  // The rate is padded to eight characters; this one needs ten, so it runs up against the
  // parenthesis and keeps every digit.
  EXPECT_EQ(RadiusLine(4, 2, 1234567.891, ","), "Radius(4,2)1234567,89fps");
  EXPECT_EQ(TableRow(2, 1, {1234.565, 0.004}, ","), "Radius(2,1) 1234,57fps,    0,00fps");
}

// However large a rate, its digits are all there: no fixed buffer cuts them.
TEST(ReportFormat, NumbersOfAnySizeAreWrittenWhole) {
  EXPECT_EQ(FixedNumber(1234.5, 2), "1234.50");
  for (const double huge : {1e60, 1e300, -1.7976931348623157e308}) {
    const std::string text = FixedNumber(huge, 3);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, huge) << text;
    // Doubles this large are whole numbers, so the three decimals must be zeros.
    EXPECT_TRUE(text.ends_with(".000")) << text;
  }
  EXPECT_EQ(FormatRate(1e60, ",").find('\0'), std::string::npos);
}

}  // namespace
