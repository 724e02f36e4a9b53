// SPDX-License-Identifier: Apache-2.0
#include "limits_summary.h"

#include <gtest/gtest.h>

#include "limit_shares.h"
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
// so a run with four times the time weighs four times.
TEST(LimitsSummary, PutsEachPhaseAgainstItsLimit) {
  TSweepResult sweep = SweepAtOneSecondPerPhase();
  sweep.Runs[0].Phases = {{1, 9.0, 4.0, 2.0, 5.0}};
  EXPECT_EQ(RunLimitShares(sweep, 0), (TLimitShares{0.5, 0.25, 0.2}));
  EXPECT_EQ(LimitSharesLine(sweep),
            "filter at 50% of this device's arithmetic peak; upload at 25% and read-back at 20% "
            "of its bandwidth");

  // r = 2 weighs 25/9 the candidates of r = 1: 1 frame in 25/9 s is at the peak.
  sweep.Runs[1].Phases = {{1, 20.0, 1.0, 25.0 / 9.0, 1.0}};
  const std::optional<TLimitShares> all = SweepLimitShares(sweep);
  ASSERT_TRUE(all);
  EXPECT_DOUBLE_EQ(*all->Filter, (1.0 + 25.0 / 9.0) / (2.0 + 25.0 / 9.0));
  EXPECT_DOUBLE_EQ(*all->Upload, 2.0 / 5.0);
  EXPECT_DOUBLE_EQ(*all->ReadBack, 2.0 / 6.0);
}

// A figure that is none (its rounds too short to time), or a phase that took no time on the
// device's clock, gives no share of that phase and leaves it out of the line; a sweep
// without limits, or with none of them, has no line.
TEST(LimitsSummary, APhaseWithoutALimitOrATimeHasNoShare) {
  struct TCase {
    const char* Name;
    std::optional<double> Peak;
    std::optional<double> Upload;
    std::optional<double> ReadBack;
    TPhaseTimes Phases;
    std::optional<TLimitShares> Shares;
    std::string Line;
  };
  const double peak = CandidateSamplesPerFrame(720, 480, 1, 0);
  const TCase cases[] = {
      {"no upload bandwidth",
       peak,
       std::nullopt,
       500.0,
       {1, 9.0, 4.0, 2.0, 5.0},
       TLimitShares{0.5, std::nullopt, 0.2},
       "filter at 50% of this device's arithmetic peak; read-back at 20% of its bandwidth"},
      {"no peak",
       std::nullopt,
       1000.0,
       500.0,
       {1, 9.0, 4.0, 2.0, 5.0},
       TLimitShares{std::nullopt, 0.25, 0.2},
       "upload at 25% and read-back at 20% of its bandwidth"},
      {"copies timed at 0 s",
       peak,
       1000.0,
       500.0,
       {1, 2.0, 0.0, 2.0, 0.0},
       TLimitShares{0.5, std::nullopt, std::nullopt},
       "filter at 50% of this device's arithmetic peak"},
      {"nothing to put against",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {1, 9.0, 4.0, 2.0, 5.0},
       std::nullopt,
       ""},
  };
  for (const TCase& c : cases) {
    TSweepResult sweep = SweepAtOneSecondPerPhase();
    sweep.Limits->CandidatesPerSecond = c.Peak;
    sweep.Limits->Transfers[0].UploadBytesPerSecond = c.Upload;
    sweep.Limits->Transfers[0].ReadBackBytesPerSecond = c.ReadBack;
    sweep.Runs[0].Phases = {c.Phases};
    EXPECT_EQ(RunLimitShares(sweep, 0), c.Shares) << c.Name;
    EXPECT_EQ(LimitSharesLine(sweep), c.Line) << c.Name;
  }

  TSweepResult without = SweepAtOneSecondPerPhase();
  without.Runs[0].Phases = {{1, 9.0, 4.0, 2.0, 5.0}};
  without.Limits.reset();
  EXPECT_FALSE(RunLimitShares(without, 0));
  EXPECT_EQ(LimitSharesLine(without), "");
  // Nor a run without phases.
  EXPECT_FALSE(RunLimitShares(SweepAtOneSecondPerPhase(), 0));
}

}  // namespace
