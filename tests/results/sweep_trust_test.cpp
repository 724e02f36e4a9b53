// SPDX-License-Identifier: Apache-2.0
#include "sweep_trust.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace {

// The golden sweep's first run had other processes on 1.5 s of its 9.25 s of processor time,
// and its calibration was the sweep's fastest; its other runs show no other process.
TEST(SweepTrust, NamesTheRunsTheMachineWasBusyDuring) {
  TSweepResult sweep = Fixture("golden_v3.json");
  EXPECT_EQ(SweepTrustLine(sweep),
            "the machine was busy during 1 run (other processes used 16% of the processor): "
            "these rates may be low");
  // Without it, the widest interval is the first run's: its samples fall by 12%.
  sweep.Runs[0].Evidence.clear();
  EXPECT_EQ(SweepTrustLine(sweep),
            "unsteady: rates within \u00b119% though no other process was busy");
  // Runs without samples (of a first-version file) or not measured say nothing.
  for (TRunResult& run : sweep.Runs) {
    run.SamplesDone = 0;
  }
  EXPECT_EQ(SweepTrustLine(sweep), "");
}

}  // namespace
