// SPDX-License-Identifier: Apache-2.0
// Where a configuration's noise comes from: its history when there is enough, else the two
// sides and a floor.
#include <gtest/gtest.h>

#include <cmath>

#include "noise.h"

namespace {

TEST(Noise, RunNoiseFromHistorySamplesOrFloor) {
  const std::vector<double> steady{100.0, 100.5, 99.8, 100.2};
  const std::vector<double> shaky{100.0, 80.0, 120.0, 90.0};
  // Five earlier sweeps: a robust spread, the stray 150 left out.
  const std::vector<double> history{100.0, 102.0, 98.0, 101.0, 150.0};
  const TNoise learned = RunNoise(history, shaky, shaky, 0.5);
  EXPECT_EQ(learned.Source, TNoiseSource::History);
  EXPECT_NEAR(learned.Fraction, 1.4826 * std::log(101.0 / 100.0), 1e-3);

  const std::vector<double> short_history(history.begin(), history.begin() + 4);
  EXPECT_EQ(RunNoise(short_history, steady, steady, 0.0).Fraction, kRunNoiseFloor);
  EXPECT_EQ(RunNoise(short_history, steady, steady, 0.0).Source, TNoiseSource::Floor);
  const TNoise samples = RunNoise({}, steady, shaky, 0.0);
  EXPECT_EQ(samples.Source, TNoiseSource::Samples);
  EXPECT_GT(samples.Fraction, 0.1);
  const TNoise spread = RunNoise({}, steady, steady, 0.2);
  EXPECT_NEAR(spread.Fraction, 0.2 / std::sqrt(2.0), 1e-12);
}

TEST(Noise, SweepNoiseFromHistoryOrTheRunsSpread) {
  // Five sweeps of two runs: the third sweep 10% slower on both runs, the others within 1%.
  const std::vector<std::vector<double>> history{
      {100.0, 50.0}, {101.0, 50.5}, {90.0, 45.0}, {99.0, 49.5}, {100.5, 50.0}};
  const TNoise learned = SweepNoise(history, 1.0, 2);
  EXPECT_EQ(learned.Source, TNoiseSource::History);
  EXPECT_GT(learned.Fraction, 0.005);
  EXPECT_LT(learned.Fraction, 0.02);
  EXPECT_EQ(SweepNoise({}, 0.0, 36).Fraction, kSweepNoiseFloor);
  EXPECT_NEAR(SweepNoise({}, 0.6, 36).Fraction, 0.6 / std::sqrt(72.0), 1e-12);

  EXPECT_NEAR(RatioSpread(std::vector<double>{0.8, 0.8, 0.8}), 0.0, 1e-12);
  EXPECT_EQ(RatioSpread({}), 0.0);
}

}  // namespace
