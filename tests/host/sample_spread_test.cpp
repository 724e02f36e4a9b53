// SPDX-License-Identifier: Apache-2.0
#include "sample_spread.h"

#include <gtest/gtest.h>

namespace {

TRunResult Measured(std::array<int32_t, kSamplesPerRun> frames) {
  TRunResult run;
  run.Status = TRunStatus::Measured;
  for (int i = 0; i < kSamplesPerRun; ++i) {
    run.Samples[i] = {frames[i], 1.0};
  }
  run.SamplesDone = kSamplesPerRun;
  return run;
}

// The run whose worst sample lies furthest below its best, relative to the best; runs
// that were not measured do not count.
TEST(SampleSpread, NamesTheRunWithTheLargestRelativeSpread) {
  TSweepResult sweep(TSweepPlan({2}), 720, 480);
  EXPECT_EQ(SampleSpreadLine(sweep), "");
  sweep.Runs[0] = Measured({1000, 990, 1000, 1000});  // 1.0%
  sweep.Runs[5] = Measured({120, 124, 125, 121});     // 4.0%
  sweep.Runs[6] = Measured({50, 50, 50, 50});
  sweep.Runs[7].Status = TRunStatus::Stopped;
  sweep.Runs[7].Samples[0] = {1, 1.0};
  const std::optional<TSampleSpread> spread = LargestSampleSpread(sweep);
  ASSERT_TRUE(spread);
  EXPECT_EQ(spread->Run, (TRunKey{0, 1, 2}));
  EXPECT_EQ(SampleSpreadLine(sweep),
            "largest spread between a run's best and worst sample: 4.0% (Test3 Ver.110227B r=2 "
            "t=1, 125.00 to 120.00fps)");
}

}  // namespace
