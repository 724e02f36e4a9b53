// SPDX-License-Identifier: Apache-2.0
// The controller with a second backend: every run set up on both, their frames interleaved.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "fake_clock.h"
#include "fake_machine.h"
#include "run_controller.h"

namespace {

constexpr int64_t kFrequency = 1 << 20;
constexpr int kTimeoutMs = 60'000;

// Two fake adapters whose passes take 1000 and 1250 counts of one clock; each pass writes its
// side's letter.
struct TVersusSweep {
  TVersusSweep()
      : Clock(kFrequency),
        First(Clock, [](const TRunParams&) { return 1000; }),
        Second(Clock, [](const TRunParams&) { return 1250; }),
        Controller(First, &Second, Clock, Machine, {.Schedule = {1}, .SampleSeconds = 0.01}) {
    First.Index = 1;
    Second.Index = 2;
    First.PassHook = [this] { Passes += 'A'; };
    Second.PassHook = [this] { Passes += 'B'; };
  }
  TSweepStatus Run() {
    QSignalSpy ended(&Controller, &TRunController::SweepEnded);
    EXPECT_EQ(Controller.Start(64, 32), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, kTimeoutMs));
    return Controller.Result()->Status;
  }

  TFakeClock Clock;
  TFakeMachine Machine;
  TFakeBackend First;
  TFakeBackend Second;
  TRunController Controller;
  std::string Passes;  // written on the worker thread, read once the sweep has ended
};

TEST(RunControllerVersus, EachSideHasItsOwnRecordAndTheFramesAlternate) {
  TVersusSweep sweep;
  ASSERT_EQ(sweep.Run(), TSweepStatus::Complete);
  const TSweepResult& first = *sweep.Controller.Result();
  ASSERT_NE(sweep.Controller.VersusResult(), nullptr);
  const TSweepResult& second = *sweep.Controller.VersusResult();
  EXPECT_EQ(sweep.First.Setups, sweep.Second.Setups);
  EXPECT_EQ(sweep.First.Setups.size(), 12u);
  EXPECT_EQ(first.Adapter.Index, 1);
  EXPECT_EQ(second.Adapter.Index, 2);
  EXPECT_NE(first.Id, second.Id);
  EXPECT_EQ(second.Status, TSweepStatus::Complete);
  // Neither side always goes first.
  EXPECT_TRUE(sweep.Passes.starts_with("ABBAABBA")) << sweep.Passes.substr(0, 16);
  ASSERT_EQ(sweep.Controller.Pairs().size(), 12u);
  for (int32_t run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    const TRunResult& a = first.Runs[run];
    const TRunResult& b = second.Runs[run];
    ASSERT_EQ(a.Status, TRunStatus::Measured);
    ASSERT_EQ(b.Status, TRunStatus::Measured);
    EXPECT_DOUBLE_EQ(a.Rate, kFrequency / 1000.0);
    EXPECT_DOUBLE_EQ(b.Rate, kFrequency / 1250.0);
    // Each sample lasts its sample length on either side, and ends with a round of both.
    int32_t frames = 0;
    for (int k = 0; k < kSamplesPerRun; ++k) {
      EXPECT_GE(a.Samples[k].Seconds, 0.01);
      EXPECT_GE(b.Samples[k].Seconds, 0.01);
      EXPECT_EQ(a.Samples[k].Frames, b.Samples[k].Frames);
      frames += a.Samples[k].Frames;
    }
    const TBlockPairs& pairs = sweep.Controller.Pairs()[run];
    ASSERT_EQ(pairs.BaselineSeconds.size(), static_cast<size_t>(frames));
    ASSERT_EQ(pairs.CurrentSeconds.size(), static_cast<size_t>(frames));
    EXPECT_DOUBLE_EQ(pairs.BaselineSeconds.front(), 1000.0 / kFrequency);
    EXPECT_DOUBLE_EQ(pairs.CurrentSeconds.back(), 1250.0 / kFrequency);
  }
}

// A failure on either side, in setup, in its output check or in a timed pass, ends that run
// for both: the side that failed has its failure, the other the same status and a message
// that names the side and its reason; the sweep has failed on both.
TEST(RunControllerVersus, ASideThatFailsEndsTheRunForBoth) {
  struct TCase {
    std::string Name;
    void (*Plan)(TFakeBackend& first, TFakeBackend& second);
    bool SecondFails;
    TRunStatus Status;
  };
  const TCase cases[] = {
      {"the first side's setup", [](TFakeBackend& a, TFakeBackend&) { a.FailAtSetup = 3; }, false,
       TRunStatus::Failed},
      {"the second side's output check", [](TFakeBackend&, TFakeBackend& b) { b.WrongAtSetup = 3; },
       true, TRunStatus::WrongOutput},
      {"a timed pass of the second side", [](TFakeBackend&, TFakeBackend& b) { b.FailInRun = 3; },
       true, TRunStatus::Failed},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVersusSweep sweep;
    c.Plan(sweep.First, sweep.Second);
    ASSERT_EQ(sweep.Run(), TSweepStatus::Failed);
    const TSweepResult& second = *sweep.Controller.VersusResult();
    EXPECT_EQ(second.Status, TSweepStatus::Failed);
    const TRunResult& failing = c.SecondFails ? second.Runs[2] : sweep.Controller.Result()->Runs[2];
    const TRunResult& other = c.SecondFails ? sweep.Controller.Result()->Runs[2] : second.Runs[2];
    EXPECT_EQ(failing.Status, c.Status);
    EXPECT_EQ(other.Status, c.Status);
    EXPECT_EQ(other.Error, failing.Error);
    EXPECT_EQ(other.Message, "the run failed on the other side, adapter " +
                                 std::string(c.SecondFails ? "2" : "1") +
                                 " (Fake Adapter 3000): " + failing.Message);
    for (const TSweepResult* sweepResult : {sweep.Controller.Result(), &second}) {
      EXPECT_EQ(sweepResult->Runs[1].Status, TRunStatus::Measured);
      EXPECT_EQ(sweepResult->Runs[3].Status, TRunStatus::NotRun);
    }
  }
}

}  // namespace
