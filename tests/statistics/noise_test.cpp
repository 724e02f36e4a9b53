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
  const std::vector<double> history{100.0, 110.0, 90.0, 105.0, 150.0};
  const TNoise learned = RunNoise(history, shaky, shaky, 0.5, 0.0);
  EXPECT_EQ(learned.Source, TNoiseSource::History);
  EXPECT_NEAR(learned.Fraction, 1.4826 * std::log(105.0 / 100.0), 1e-12);
  // A history steadier than its sweep is held to the sweep's noise.
  EXPECT_EQ(RunNoise(history, shaky, shaky, 0.5, 0.1).Fraction, 0.1);
  EXPECT_EQ(RunNoise(history, shaky, shaky, 0.5, 0.1).Source, TNoiseSource::History);

  const std::vector<double> short_history(history.begin(), history.begin() + 4);
  EXPECT_EQ(RunNoise(short_history, steady, steady, 0.0, 0.0).Fraction, kRunNoiseFloor);
  EXPECT_EQ(RunNoise(short_history, steady, steady, 0.0, 0.0).Source, TNoiseSource::Floor);
  const TNoise samples = RunNoise({}, steady, shaky, 0.0, 0.0);
  EXPECT_EQ(samples.Source, TNoiseSource::Samples);
  EXPECT_GT(samples.Fraction, 0.1);
  const TNoise spread = RunNoise({}, steady, steady, 0.2, 0.0);
  EXPECT_NEAR(spread.Fraction, 0.2 / std::sqrt(2.0), 1e-12);
}

TEST(Noise, SweepNoiseFromHistoryOrTheRunsBlocks) {
  // Five sweeps of two runs: the third sweep 10% slower on both runs, the others within 1%.
  const std::vector<std::vector<double>> history{
      {100.0, 50.0}, {101.0, 50.5}, {90.0, 45.0}, {99.0, 49.5}, {100.5, 50.0}};
  // Their spread is under the floor: a few sweeps can agree by chance.
  const TNoise learned = SweepNoise(history, std::vector<double>{1.0, 1.0}, 0.0);
  EXPECT_EQ(learned.Source, TNoiseSource::History);
  EXPECT_EQ(learned.Fraction, kSweepNoiseFloor);
  // The third sweep 30% slower and two more 10% apart: the spread is learned.
  const std::vector<std::vector<double>> wide{
      {100.0, 50.0}, {110.0, 55.0}, {70.0, 35.0}, {90.0, 45.0}, {100.0, 50.0}};
  EXPECT_NEAR(SweepNoise(wide, std::vector<double>{1.0, 1.0}, 0.0).Fraction,
              1.4826 * std::log(110.0 / 100.0), 1e-12);

  // Without it, from the ratios in measured order: the same ratios drifting in a block of
  // neighbours are noisier than alternating, whose block means are all alike.
  std::vector<double> drifting;
  std::vector<double> alternating;
  for (size_t run = 0; run < 36; ++run) {
    drifting.push_back(run < 18 ? 0.8 : 1.2);
    alternating.push_back(run % 2 == 0 ? 0.8 : 1.2);
  }
  const TNoise drift = SweepNoise({}, drifting, 0.0);
  EXPECT_EQ(drift.Source, TNoiseSource::Samples);
  // Six block means, three at log 0.8 and three at log 1.2.
  const double half = (std::log(1.2) - std::log(0.8)) / 2.0;
  EXPECT_NEAR(drift.Fraction, half * std::sqrt(6.0 / 5.0) / std::sqrt(12.0), 1e-12);
  EXPECT_EQ(SweepNoise({}, alternating, 0.0).Fraction, kSweepNoiseFloor);
  EXPECT_EQ(SweepNoise({}, std::vector<double>(36, 0.8), 0.0).Source, TNoiseSource::Floor);
  // A machine that moved 30% between the sweeps, the rates not with it, is no steadier.
  const TNoise moved = SweepNoise({}, alternating, std::log(1.3));
  EXPECT_EQ(moved.Source, TNoiseSource::Calibration);
  EXPECT_NEAR(moved.Fraction, std::log(1.3) / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(SweepNoise({}, alternating, std::log(1.0 / 1.3)).Fraction, moved.Fraction, 1e-12);
  EXPECT_EQ(BlockMeanError(std::vector<double>{0.9}), 0.0);

  EXPECT_NEAR(RatioSpread(std::vector<double>{0.8, 0.8, 0.8}), 0.0, 1e-12);
  EXPECT_EQ(RatioSpread({}), 0.0);
}

}  // namespace
