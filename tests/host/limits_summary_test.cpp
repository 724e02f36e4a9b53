// SPDX-License-Identifier: Apache-2.0
#include "limits_summary.h"

#include <gtest/gtest.h>

#include "score_rules.h"

namespace {

// A sweep of one test at 720x480 whose limits make a run's first pass take exactly 1 s of
// each phase at the limit: run 0 is r = 1, t = 0.
TSweepResult SweepAtOneSecondPerPhase() {
  TSweepResult sweep(TSweepPlan({1}), 720, 480);
  sweep.Limits = TAdapterLimits{
      CandidateSamplesPerFrame(720, 480, 1, 0), {{0, 1000, 500, 1000.0, 500.0}}, 0.25};
  return sweep;
}

// Each share is the phase's time at the limit over the time it took, summed over the runs,
// so a run with four times the time weighs four times; a sweep without limits, or without a
// run's transfers, has no line.
TEST(LimitsSummary, PutsEachPhaseAgainstItsLimit) {
  TSweepResult sweep = SweepAtOneSecondPerPhase();
  sweep.Runs[0].Phases = {{1, 9.0, 4.0, 2.0, 5.0}};
  const std::optional<TLimitShares> run = RunLimitShares(sweep, 0);
  ASSERT_TRUE(run);
  EXPECT_DOUBLE_EQ(run->Filter, 0.5);
  EXPECT_DOUBLE_EQ(run->Upload, 0.25);
  EXPECT_DOUBLE_EQ(run->ReadBack, 0.2);
  EXPECT_EQ(LimitSharesLine(sweep),
            "filter at 50% of this device's arithmetic peak; upload at 25% and read-back at 20% "
            "of its bandwidth");

  // r = 2 weighs 25/9 the candidates of r = 1: 1 frame in 25/9 s is at the peak.
  sweep.Runs[1].Phases = {{1, 20.0, 1.0, 25.0 / 9.0, 1.0}};
  const std::optional<TLimitShares> all = SweepLimitShares(sweep);
  ASSERT_TRUE(all);
  EXPECT_DOUBLE_EQ(all->Filter, (1.0 + 25.0 / 9.0) / (2.0 + 25.0 / 9.0));
  EXPECT_DOUBLE_EQ(all->Upload, 2.0 / 5.0);

  TSweepResult without = sweep;
  without.Limits.reset();
  EXPECT_FALSE(RunLimitShares(without, 0));
  EXPECT_EQ(LimitSharesLine(without), "");
  without.Limits = sweep.Limits;
  without.Limits->Transfers.clear();
  EXPECT_EQ(LimitSharesLine(without), "");
}

}  // namespace
