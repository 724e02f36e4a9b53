// SPDX-License-Identifier: Apache-2.0
#include "paired_ratio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "seeded_random.h"

namespace {

// Frame times of one run on a busy machine, a pair at a time: both sides' frames take the
// moment's time (which wanders by up to half), each its own jitter of a few percent, and now
// and then one of the two is preempted and takes many times as long.
struct TBusyRun {
  std::vector<double> Baseline;
  std::vector<double> Current;
};

TBusyRun BusyRun(uint64_t seed, double currentScale = 1.0, size_t pairs = 400) {
  TSeededRandom random(seed);
  const auto uniform = [&] { return static_cast<double>(random.Next() >> 11) * 0x1p-53; };
  TBusyRun run;
  double moment = 1e-3;
  for (size_t k = 0; k < pairs; ++k) {
    moment = std::clamp(moment * (0.9 + 0.2 * uniform()), 0.5e-3, 1.5e-3);
    const auto frame = [&] {
      const double preempted = uniform() < 0.05 ? 5.0 + 20.0 * uniform() : 1.0;
      return moment * (0.97 + 0.06 * uniform()) * preempted;
    };
    run.Baseline.push_back(frame());
    run.Current.push_back(frame() * currentScale);
  }
  return run;
}

TPairedTimes Times(const TBusyRun& run) {
  return {run.Baseline, run.Current};
}

TEST(PairedRatio, AnAAPairIsWithinNoiseAndAKnownSlowdownIsSlower) {
  std::vector<TBusyRun> same;
  std::vector<TBusyRun> slowed;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    same.push_back(BusyRun(seed));
    slowed.push_back(BusyRun(seed, 1.25));  // rates 0.8 of the baseline's
  }
  std::vector<TPairedTimes> sameTimes;
  std::vector<TPairedTimes> slowedTimes;
  for (size_t run = 0; run < same.size(); ++run) {
    sameTimes.push_back(Times(same[run]));
    slowedTimes.push_back(Times(slowed[run]));
    const TPairedRatio aa = PairedRatio(sameTimes.back());
    EXPECT_EQ(PairedOutcome(aa, 0.05), TOutcome::WithinNoise) << run;
    const TPairedRatio slower = PairedRatio(slowedTimes.back());
    EXPECT_NEAR(slower.Ratio, 0.8, 0.02) << run;
    EXPECT_EQ(PairedOutcome(slower, 0.05), TOutcome::Slower) << run;
  }
  const TPairedRatio aaMean = PairedGeometricMean(sameTimes);
  EXPECT_NEAR(aaMean.Ratio, 1.0, 0.01);
  EXPECT_EQ(PairedOutcome(aaMean, 0.05), TOutcome::WithinNoise);
  const TPairedRatio slowedMean = PairedGeometricMean(slowedTimes);
  EXPECT_NEAR(slowedMean.Ratio, 0.8, 0.01);
  EXPECT_EQ(PairedOutcome(slowedMean, 0.05), TOutcome::Slower);
  EXPECT_LT(PairedDetectable(slowedMean, 0.05), 0.1);
}

// A load that halves both sides' rates for half the run leaves each pair's ratio, and so
// the verdict, as it was.
TEST(PairedRatio, ALoadOnBothSidesLeavesTheRatio) {
  for (const double scale : {1.0, 1.25}) {
    TBusyRun run = BusyRun(7, scale);
    const TPairedRatio quiet = PairedRatio(Times(run));
    for (size_t k = run.Baseline.size() / 2; k < run.Baseline.size(); ++k) {
      run.Baseline[k] *= 2.0;
      run.Current[k] *= 2.0;
    }
    const TPairedRatio loaded = PairedRatio(Times(run));
    EXPECT_DOUBLE_EQ(loaded.Ratio, quiet.Ratio);
    EXPECT_EQ(PairedOutcome(loaded, 0.05), PairedOutcome(quiet, 0.05));
  }
}

// The median's interval is bounded by order statistics: for n pairs, the k-th smallest and
// largest ratio with k from the binomial distribution; with too few pairs, every ratio's range.
TEST(PairedRatio, TheIntervalIsTheMediansOrderStatistics) {
  struct TCase {
    size_t Pairs;
    size_t Kth;  // 1-based, from either end
  };
  for (const TCase& c : {TCase{5, 1}, TCase{10, 2}, TCase{20, 6}, TCase{100, 40}}) {
    SCOPED_TRACE(c.Pairs);
    // Pair k's baseline time over current time is e^(k+1).
    std::vector<double> baseline;
    std::vector<double> current(c.Pairs, 1.0);
    for (size_t k = 0; k < c.Pairs; ++k) {
      baseline.push_back(std::exp(static_cast<double>(k + 1)));
    }
    const TPairedRatio ratio = PairedRatio({baseline, current});
    EXPECT_NEAR(std::log(ratio.Interval.Low), static_cast<double>(c.Kth), 1e-9);
    EXPECT_NEAR(std::log(ratio.Interval.High), static_cast<double>(c.Pairs + 1 - c.Kth), 1e-9);
  }
}

TEST(PairedRatio, TheRunsSpreadIsTheirLogRatiosStandardDeviation) {
  struct TCase {
    std::vector<double> Ratios;
    double Spread;
  };
  const double e = std::exp(1.0);
  for (const TCase& c : {TCase{{1.0, 1.0, 1.0}, 0.0}, TCase{{1.0 / e, 1.0, e}, 1.0},
                         TCase{{0.8, 0.8 / e, 0.8 * e}, 1.0}, TCase{{0.5, 2.0}, 0.0}}) {
    EXPECT_NEAR(RunSpread(c.Ratios), c.Spread, 1e-12);
  }
}

}  // namespace
