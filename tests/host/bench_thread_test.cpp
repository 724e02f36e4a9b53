// SPDX-License-Identifier: Apache-2.0
#include "bench_thread.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_clock.h"
#include "fake_machine.h"

namespace {

// Drives a bench worker with a clock that moves only when a pass or a sleep advances it, so frame
// counts and rates can be checked exactly. A test gives the worker a pass, the clock, a fake
// machine and a poster, waits for the posted message, then takes the result with Join. The worker
// runs from its construction, so what its callbacks use is declared before it and thus destroyed
// after it. The frequency is a power of two, which keeps halves, quarters and eighths of a second
// whole counts.
constexpr int64_t kFrequency = 1 << 20;

// Collects the one message a worker posts and lets the test wait for it.
class TMessageBox {
 public:
  // The returned callback holds a pointer to this box and runs on the worker's thread, so the box
  // must outlive the worker and FMessages is touched only under FMutex.
  TRunMessagePoster Poster() {
    return [this](TRunMessage message, uint64_t threadId) {
      std::lock_guard lock(FMutex);
      FMessages.push_back({message, threadId});
      FArrived.notify_all();
    };
  }
  std::pair<TRunMessage, uint64_t> WaitForOne() {
    std::unique_lock lock(FMutex);
    // The predicate covers a message that was posted before the test began to wait.
    FArrived.wait(lock, [this] { return !FMessages.empty(); });
    // The message is left in the list, so Count still includes it and a later second message would
    // show as 2.
    return FMessages.front();
  }
  size_t Count() {
    std::lock_guard lock(FMutex);
    return FMessages.size();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FArrived;
  std::vector<std::pair<TRunMessage, uint64_t>> FMessages;
};

// A gate a frame pass can wait at until the test opens it.
class TGate {
 public:
  void WaitEntered() {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FEntered; });
  }
  // Both flags are latches that are never cleared: after Open, later passes go straight through,
  // and WaitEntered returns at once if a pass got here first.
  void EnterAndWait() {
    std::unique_lock lock(FMutex);
    FEntered = true;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return FOpen; });
  }
  void Open() {
    std::lock_guard lock(FMutex);
    FOpen = true;
    FChanged.notify_all();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FEntered = false;
  bool FOpen = false;
};

// Runs a worker whose pass takes durations[frame call] counts (the last one
// repeats) and returns its result after the worker's message.
struct TRunOutcome {
  TRunResult Result;
  TRunMessage Message;
  std::vector<int32_t> FrameNumbers;
  int FrequencyReads;
};

TRunOutcome RunWithDurations(const std::vector<int64_t>& durations) {
  TFakeClock clock(kFrequency);
  TFakeMachine machine;
  TMessageBox messages;
  std::vector<int32_t> frames;
  TBenchThread worker(
      [&](int32_t frameNo) {
        const size_t call = frames.size();
        frames.push_back(frameNo);
        // The index stops at the last duration: with one entry, calls 0 to 15 all use entry 0. The
        // list must not be empty, because size() - 1 would wrap and the index would run past the
        // end.
        clock.Advance(durations[std::min(call, durations.size() - 1)]);
        return TCallResult{};
      },
      clock, machine, messages.Poster());
  const auto [message, threadId] = messages.WaitForOne();
  EXPECT_EQ(threadId, worker.ThreadId());
  // Join comes before frames is copied, since the pass fills that vector on the worker's thread
  // without a lock.
  TRunResult result = worker.Join();
  return {std::move(result), message, frames, clock.FrequencyReads()};
}

TEST(BenchThread, PassOfASecondOrMoreEndsItsSampleAfterOneFrame) {
  const auto outcome = RunWithDurations({kFrequency * 2});
  EXPECT_EQ(outcome.Message, WM_RUNFINISHED);
  EXPECT_EQ(outcome.FrameNumbers, (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(outcome.Result.Status, TRunStatus::Measured);
  // One frame in two seconds gives 0.5; the four zeros above are four samples of one frame each.
  EXPECT_DOUBLE_EQ(outcome.Result.Rate, 0.5);
}

TEST(BenchThread, CountsFramesFromZeroInEverySampleAndReadsFrequencyPerFrame) {
  // A quarter second per pass: four frames per sample, four samples.
  const auto outcome = RunWithDurations({kFrequency / 4});
  EXPECT_EQ(outcome.FrameNumbers,
            (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(outcome.FrequencyReads, 16);
  EXPECT_DOUBLE_EQ(outcome.Result.Rate, 4.0);
}

// The eight durations are used up in pairs, one pair for each of the four samples. A zero pass
// leaves the sample's time at 0, so the sample goes on to a second frame.
TEST(BenchThread, EqualCounterReadingsAddAFrameButNoTime) {
  // Every sample: a pass of no time, then a pass of one second: 2 frames / 1 s.
  const auto outcome =
      RunWithDurations({0, kFrequency, 0, kFrequency, 0, kFrequency, 0, kFrequency});
  EXPECT_DOUBLE_EQ(outcome.Result.Rate, 2.0);
}

// The eleven durations are consumed in order as 1 + 4 + 4 + 2 passes, each group adding up to one
// second. Changing one entry shifts the sample borders of those after it.
TEST(BenchThread, KeepsTheBestSample) {
  // Samples of 1, 4, 4 and 2 frames per second.
  const auto outcome = RunWithDurations(
      {kFrequency, kFrequency / 4, kFrequency / 4, kFrequency / 4, kFrequency / 4, kFrequency / 4,
       kFrequency / 4, kFrequency / 4, kFrequency / 4, kFrequency / 2, kFrequency / 2});
  EXPECT_DOUBLE_EQ(outcome.Result.Rate, 4.0);
  // Every sample is kept with its frames and time.
  const std::array<int32_t, kSamplesPerRun> frames = {1, 4, 4, 2};
  for (int k = 0; k < kSamplesPerRun; ++k) {
    EXPECT_EQ(outcome.Result.Samples[k].Frames, frames[k]);
    EXPECT_DOUBLE_EQ(outcome.Result.Samples[k].Seconds, 1.0);
  }
}

// The calibration runs before the first pass, and the machine is read before and after
// each sample, never inside a pass; each sample taken has its evidence.
TEST(BenchThread, CalibratesBeforeTimingAndReadsTheMachineAroundEachSample) {
  TFakeClock clock(kFrequency);
  TFakeMachine machine;
  TMessageBox messages;
  std::vector<std::string> calls;  // on the worker's thread, read after it ended
  // The hook is set before the worker exists, because calibration may start on the worker's thread
  // as soon as it is constructed.
  machine.Calls = [&](const std::string& call) { calls.push_back(call); };
  TBenchThread worker(
      [&](int32_t) {
        calls.emplace_back("pass");
        clock.Advance(kFrequency / 2);
        return TCallResult{};
      },
      clock, machine, messages.Poster());
  messages.WaitForOne();
  const TRunResult result = worker.Join();
  std::vector<std::string> expected = {"calibrate"};
  for (int k = 0; k < kSamplesPerRun; ++k) {
    // Half-second passes fill a one-second sample in two frames.
    expected.insert(expected.end(), {"snapshot", "pass", "pass", "snapshot"});
  }
  EXPECT_EQ(calls, expected);
  EXPECT_DOUBLE_EQ(result.Rate, 2.0);
  EXPECT_EQ(result.Calibration, kFakeCalibration);
  ASSERT_EQ(result.Evidence.size(), static_cast<size_t>(kSamplesPerRun));
  // The fake machine's clock gains one second per snapshot, so the fourth sample lies between
  // readings 7 and 8, a difference of 1.0.
  EXPECT_EQ(result.Evidence[3].WallSeconds, 1.0);
}

TEST(BenchThread, AFailedPassEndsTheRunWithItsFailureAndNoRate) {
  TFakeClock clock(kFrequency);
  TFakeMachine machine;
  TMessageBox messages;
  std::atomic<int> calls{0};
  TBenchThread worker(
      [&](int32_t) {
        clock.Advance(kFrequency / 4);
        // The second sample's second frame.
        return calls.fetch_add(1) == 5 ? CheckCall(D3DERR_DEVICELOST, "DrawPrimitive")
                                       : TCallResult{};
      },
      clock, machine, messages.Poster());
  EXPECT_EQ(messages.WaitForOne().first, WM_RUNFINISHED);
  const TRunResult result = worker.Join();
  EXPECT_EQ(calls.load(), 6);
  EXPECT_EQ(result.Status, TRunStatus::Failed);
  EXPECT_EQ(result.Rate, 0.0);
  EXPECT_EQ(result.SamplesDone, 1);
  EXPECT_EQ(result.Error, "D3DERR_DEVICELOST");
  EXPECT_EQ(result.Message, "device lost: D3DERR_DEVICELOST in DrawPrimitive: the device was lost");
}

TEST(BenchThread, TheSleepBetweenFramesIsNotTimed) {
  TFakeClock clock(kFrequency);
  TFakeMachine machine;
  TMessageBox messages;
  TBenchThread worker(
      [&](int32_t) {
        clock.Advance(kFrequency / 8);
        return TCallResult{};
      },
      clock, machine, messages.Poster());
  messages.WaitForOne();
  // The fake Sleep advances the same clock, so a pause counted into a sample would pull the rate
  // below 8.
  EXPECT_DOUBLE_EQ(worker.Join().Rate, 8.0);
  // Eight frames of an eighth of a second have seven gaps between them, in each of four samples.
  EXPECT_EQ(clock.Sleeps(), 4 * 7);  // no sleep after the frame that ends a sample
}

TEST(BenchThread, SampleLengthIsAParameter) {
  TFakeClock clock(kFrequency);
  TFakeMachine machine;
  TMessageBox messages;
  std::atomic<int> calls{0};
  TBenchThread worker(
      [&](int32_t) {
        calls.fetch_add(1);
        clock.Advance(kFrequency / 8);
        return TCallResult{};
      },
      clock, machine, messages.Poster(), 0.25);
  messages.WaitForOne();
  // Two passes of an eighth fill a quarter-second sample. The counter is atomic because it is read
  // here before Join.
  EXPECT_EQ(calls.load(), 4 * 2);
  EXPECT_DOUBLE_EQ(worker.Join().Rate, 8.0);
}

// The pass never advances the clock, so no sample can reach its length and only the stop can end
// this run.
TEST(BenchThread, StopInsideAPassLetsItFinishAndGivesNoRate) {
  TFakeClock clock(kFrequency);
  TFakeMachine machine;
  TMessageBox messages;
  TGate gate;
  std::atomic<int> calls{0};
  std::atomic<bool> passFinished{false};
  TBenchThread worker(
      [&](int32_t) {
        calls.fetch_add(1);
        gate.EnterAndWait();
        passFinished.store(true);
        return TCallResult{};
      },
      clock, machine, messages.Poster());
  // Waiting until the pass is inside the gate makes sure the stop arrives during it, not before
  // the first frame.
  gate.WaitEntered();
  worker.Terminate();
  EXPECT_EQ(messages.Count(), 0u);
  gate.Open();
  EXPECT_EQ(messages.WaitForOne().first, WM_RUNSTOPPED);
  EXPECT_TRUE(passFinished.load());
  EXPECT_EQ(calls.load(), 1);
  const TRunResult result = worker.Join();
  EXPECT_EQ(result.Status, TRunStatus::Stopped);
  EXPECT_EQ(result.Rate, 0.0);
}

TEST(BenchThread, StopBetweenSamplesGivesNoRate) {
  TFakeClock clock(kFrequency);
  TFakeMachine machine;
  TMessageBox messages;
  std::atomic<int> calls{0};
  std::optional<TBenchThread> worker;
  // Holds the first pass until emplace has returned, so the pass never uses the optional while the
  // worker is still being constructed in it.
  TGate started;
  worker.emplace(
      [&](int32_t) {
        started.EnterAndWait();
        // The second sample's only frame: the stop arrives as it ends.
        if (calls.fetch_add(1) == 1) {
          worker->Terminate();
        }
        // The stopped frame still takes its full second, so its sample is long enough to end, yet
        // it is not kept.
        clock.Advance(kFrequency);
        return TCallResult{};
      },
      clock, machine, messages.Poster());
  started.Open();
  EXPECT_EQ(messages.WaitForOne().first, WM_RUNSTOPPED);
  EXPECT_EQ(calls.load(), 2);
  const TRunResult result = worker->Join();
  EXPECT_EQ(result.Status, TRunStatus::Stopped);
  EXPECT_EQ(result.Rate, 0.0);
  EXPECT_EQ(result.Evidence.size(), 1u);  // of the one sample taken
  // Destroying the worker after Join must not post a second message, which the count below checks.
  worker.reset();
  EXPECT_EQ(messages.Count(), 1u);
}

// Where the device can time its phases, the samples are followed by passes timed on it, a
// twentieth of the samples' time so far, that go on from the sample's frames; the samples
// keep only their own passes, and the device's clock runs only for the passes after them.
TEST(BenchThread, TimesThePhasesOnPassesOfTheirOwnAfterEachSample) {
  TFakeClock clock(kFrequency);
  TFakeMachine machine;
  TMessageBox messages;
  std::vector<int32_t> frames;
  std::vector<int32_t> timedOnDevice;
  bool deviceClock = false;
  TPhaseTimes device;
  TBenchThread worker(
      [&](int32_t frameNo) {
        frames.push_back(frameNo);
        clock.Advance(kFrequency / 64);
        if (deviceClock) {
          timedOnDevice.push_back(frameNo);
          device.UploadSeconds += 0.001;
          device.FilterSeconds += 0.01;
          device.ReadBackSeconds += 0.002;
        }
        return TCallResult{};
      },
      clock, machine, messages.Poster(), kDefaultSampleSeconds,
      {[&](bool on) { deviceClock = on; }, [&] { return std::exchange(device, {}); }});
  messages.WaitForOne();
  const TRunResult result = worker.Join();

  ASSERT_EQ(result.Status, TRunStatus::Measured);
  EXPECT_DOUBLE_EQ(result.Rate, 64.0);
  // A twentieth of 1 s is 3.2 passes of 1/64 s: 4 after the first sample; after the second,
  // 3 more make 7/64 s, past a twentieth of 2 s; and so on.
  EXPECT_EQ(timedOnDevice,
            (std::vector<int32_t>{64, 65, 66, 67, 64, 65, 66, 64, 65, 66, 64, 65, 66}));
  EXPECT_EQ(frames.size(), size_t{kSamplesPerRun * 64 + 13});
  ASSERT_EQ(result.Phases.size(), size_t{kSamplesPerRun});
  const std::array<int32_t, kSamplesPerRun> phaseFrames = {4, 3, 3, 3};
  for (int k = 0; k < kSamplesPerRun; ++k) {
    const TPhaseTimes& phases = result.Phases[k];
    const double count = phaseFrames[k];
    EXPECT_EQ(phases.Frames, phaseFrames[k]);
    EXPECT_DOUBLE_EQ(phases.WallSeconds, count / 64);
    EXPECT_DOUBLE_EQ(phases.UploadSeconds, count * 0.001);
    EXPECT_DOUBLE_EQ(phases.FilterSeconds, count * 0.01);
    EXPECT_DOUBLE_EQ(phases.ReadBackSeconds, count * 0.002);
  }
  for (const TSample& sample : result.Samples) {
    EXPECT_EQ(sample.Frames, 64);
    EXPECT_DOUBLE_EQ(sample.Seconds, 1.0);
  }
  EXPECT_FALSE(deviceClock);
}

}  // namespace
