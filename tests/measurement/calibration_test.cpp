// SPDX-License-Identifier: Apache-2.0
// The calibration runs one loop per hardware thread for at least the time asked.
#include <gtest/gtest.h>

#include <thread>

#include "calibration.h"

namespace {

TEST(Calibration, RunsEveryThreadForTheTimeAsked) {
  const TCalibration calibration = Calibrate(std::chrono::milliseconds(20));
  EXPECT_EQ(calibration.Threads, static_cast<int32_t>(std::thread::hardware_concurrency()));
  EXPECT_GE(calibration.Seconds, 0.020);
  EXPECT_GT(calibration.StepsPerSecond, 0.0);
  EXPECT_NE(calibration.Checksum, 0U);
}

}  // namespace
