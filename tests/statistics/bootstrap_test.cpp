// SPDX-License-Identifier: Apache-2.0
// Bootstrap intervals: seeded, around their statistic, and following the values they are
// drawn from.
#include <gtest/gtest.h>

#include "bootstrap.h"

namespace {

const std::vector<double> kSamples{1183.8, 1472.4, 1422.8, 1321.8};  // a run's sample rates

TEST(Bootstrap, RepeatsExactlyForTheSameSeedAndHoldsTheStatistic) {
  const std::vector<std::vector<double>> run{kSamples};
  const TInterval interval = BootstrapInterval(run, Best, Best);
  const TInterval again = BootstrapInterval(run, Best, Best);
  EXPECT_EQ(interval.Low, again.Low);
  EXPECT_EQ(interval.High, again.High);
  // The best of a resampling is one of the samples: at most the best, at least the worst.
  EXPECT_EQ(interval.High, 1472.4);
  EXPECT_GE(interval.Low, 1183.8);
  EXPECT_LT(interval.Low, 1472.4);

  const std::vector<double> sweeps{101.0, 99.0, 100.0, 104.0, 98.0};
  const TInterval median = MedianInterval(sweeps);
  EXPECT_TRUE(median.Contains(Median(sweeps)));
  EXPECT_EQ(Median(sweeps), 100.0);
  EXPECT_EQ(Median(std::vector<double>{4.0, 1.0, 3.0, 2.0}), 2.5);
  const std::vector<double> same(5, 42.0);
  EXPECT_EQ(MedianInterval(same).Low, 42.0);
  EXPECT_EQ(MedianInterval(same).High, 42.0);
}

// A geometric mean of ratios resamples every run of both sides: scaling one side's samples
// scales the interval, with the same draws.
TEST(Bootstrap, RatiosFollowTheirRuns) {
  const std::vector<std::vector<double>> base{kSamples, {56.4, 64.1, 74.0, 59.4}};
  std::vector<std::vector<double>> slower = base;
  for (std::vector<double>& run : slower) {
    for (double& rate : run) {
      rate *= 0.8;
    }
  }
  const TInterval same = GeometricMeanRatioInterval(base, base);
  EXPECT_TRUE(same.Contains(1.0));
  const TInterval ratio = GeometricMeanRatioInterval(base, slower);
  EXPECT_NEAR(ratio.Low, 0.8 * same.Low, 1e-9);
  EXPECT_NEAR(ratio.High, 0.8 * same.High, 1e-9);
}

}  // namespace
