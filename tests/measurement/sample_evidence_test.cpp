// SPDX-License-Identifier: Apache-2.0
// A sample's evidence as the difference of two snapshots, and the snapshot of this machine.
#include <gtest/gtest.h>

#include "machine_snapshot.h"
#include "sample_evidence.h"

namespace {

TMachineSnapshot Snapshot(double wall, double process, double busy, double total, double stall,
                          std::vector<std::optional<double>> clocks) {
  return {wall, process, TProcessorTimes{busy, total}, stall, std::move(clocks), {}};
}

// Over one second on two processors this process used 1.2 s and the machine was busy for
// 1.7 s: the other processes used 0.5 s of the 2 s there were.
TEST(SampleEvidence, TheRestOfTheMachineIsItsBusyTimeLessOurs) {
  const TMachineSnapshot before = Snapshot(10.0, 3.0, 100.0, 200.0, 7.0, {2000.0, 2000.0});
  TMachineSnapshot after = Snapshot(11.0, 4.2, 101.7, 202.0, 7.25, {3000.0, std::nullopt});
  after.Sensors = {{"amdgpu", "temp1", TSensorKind::TemperatureCelsius, 50.0}};
  const TSampleEvidence evidence = SampleEvidence(before, after);
  EXPECT_DOUBLE_EQ(evidence.WallSeconds, 1.0);
  EXPECT_NEAR(evidence.ProcessCpuSeconds, 1.2, 1e-12);
  EXPECT_NEAR(*evidence.OtherCpuSeconds, 0.5, 1e-9);
  EXPECT_NEAR(*evidence.MachineCpuSeconds, 2.0, 1e-9);
  EXPECT_NEAR(*evidence.OtherShare(), 0.25, 1e-9);
  EXPECT_NEAR(*evidence.StallShare(), 0.25, 1e-9);
  EXPECT_EQ(evidence.ProcessorClocksMhz,
            (std::vector<std::optional<double>>{2500.0, std::nullopt}));
  EXPECT_EQ(evidence.Sensors, after.Sensors);

  // /proc/stat's ticks are coarser than the process clock: the rest never goes below 0.
  after.Machine->BusySeconds = 101.1;
  EXPECT_EQ(*SampleEvidence(before, after).OtherCpuSeconds, 0.0);
}

TEST(SampleEvidence, WhatEitherSnapshotLacksIsAbsent) {
  const TMachineSnapshot before{1.0, 1.0, std::nullopt, std::nullopt, {}, {}};
  const TMachineSnapshot after = Snapshot(2.0, 1.5, 10.0, 20.0, 1.0, {2000.0});
  const TSampleEvidence evidence = SampleEvidence(before, after);
  EXPECT_FALSE(evidence.OtherCpuSeconds);
  EXPECT_FALSE(evidence.OtherShare());
  EXPECT_FALSE(evidence.StallShare());
  EXPECT_TRUE(evidence.ProcessorClocksMhz.empty());
}

TEST(SampleEvidence, ARunsShareWeighsItsSamplesByTheirLength) {
  TSampleEvidence quiet;
  quiet.OtherCpuSeconds = 0.0;
  quiet.MachineCpuSeconds = 6.0;
  TSampleEvidence busy;
  busy.OtherCpuSeconds = 1.0;
  busy.MachineCpuSeconds = 2.0;
  const TSampleEvidence lacking;
  const TSampleEvidence samples[] = {quiet, busy, lacking};
  EXPECT_DOUBLE_EQ(*OtherShare(samples), 0.125);
  EXPECT_FALSE(OtherShare(std::span(samples).subspan(2)));
}

TEST(SampleEvidence, SnapshotOfMissingFilesHasOnlyTheProcessClocks) {
  const TMachineSnapshot snapshot = TakeMachineSnapshot(
      {"/nonexistent/stat", "/nonexistent/pressure", "/nonexistent/cpu", "/nonexistent/hwmon"});
  EXPECT_GT(snapshot.WallSeconds, 0.0);
  EXPECT_GT(snapshot.ProcessCpuSeconds, 0.0);
  EXPECT_FALSE(snapshot.Machine);
  EXPECT_FALSE(snapshot.PressureStallSeconds);
  for (const std::optional<double>& clock : snapshot.ProcessorClocksMhz) {
    EXPECT_FALSE(clock);
  }
  EXPECT_TRUE(snapshot.Sensors.empty());
  // Linux always has /proc/stat.
  EXPECT_TRUE(TakeMachineSnapshot().Machine);
}

}  // namespace
