// SPDX-License-Identifier: Apache-2.0
#include "bench_thread.h"

#include <utility>

namespace {
std::atomic<uint64_t> NextThreadId{1};
}

TBenchThread::TBenchThread(TFramePass pass, TClock& clock, TMachineProbe& machine,
                           TRunMessagePoster post, double sampleSeconds, TPhaseClock phases,
                           TDeviceWork before)
    : FPass(std::move(pass)),
      FClock(clock),
      FMachine(machine),
      FPost(std::move(post)),
      FSampleSeconds(sampleSeconds),
      FPhases(std::move(phases)),
      FBefore(std::move(before)),
      FThreadId(NextThreadId.fetch_add(1)),
      FThread([this] { Execute(); }) {}

TBenchThread::~TBenchThread() {
  Terminate();
  if (FThread.joinable()) {
    FThread.join();
  }
}

TRunResult TBenchThread::Join() {
  if (FThread.joinable()) {
    FThread.join();
  }
  return std::move(FResult);
}

bool TBenchThread::TimedPass(int32_t FrameNo, double& seconds) {
  const int64_t before = FClock.Counter();
  const TCallResult pass = FPass(FrameNo);
  const int64_t after = FClock.Counter();
  if (pass.Failed()) {
    const int32_t samplesDone = FResult.SamplesDone;
    FResult = FailedRun(pass);
    FResult.SamplesDone = samplesDone;
    return false;
  }
  seconds += static_cast<double>(after - before) / static_cast<double>(FClock.Frequency());
  return true;
}

bool TBenchThread::TimePhases(int32_t FrameNo) {
  double sampled = 0.0;
  for (int k = 0; k < FResult.SamplesDone; ++k) {
    sampled += FResult.Samples[k].Seconds;
  }
  double timed = 0.0;
  for (const TPhaseTimes& phases : FResult.Phases) {
    timed += phases.WallSeconds;
  }
  FPhases.Run(true);
  TPhaseTimes phases;
  bool passed = true;
  // The frames go on from the sample's, so each uploads one new frame as the sample's did.
  while (passed && !Terminated() &&
         ((FResult.Phases.empty() && phases.Frames == 0) ||
          timed + phases.WallSeconds < kPhaseShare * sampled)) {
    FClock.Sleep(1);
    passed = TimedPass(FrameNo + phases.Frames, phases.WallSeconds);
    phases.Frames += passed ? 1 : 0;
  }
  FPhases.Run(false);
  const TPhaseTimes device = FPhases.Take();
  if (passed && !Terminated()) {
    phases.UploadSeconds = device.UploadSeconds;
    phases.FilterSeconds = device.FilterSeconds;
    phases.ReadBackSeconds = device.ReadBackSeconds;
    FResult.Phases.push_back(phases);
  }
  return passed;
}

void TBenchThread::Execute() {
  if (FBefore) {
    FBefore();
  }
  // Before the first pass: the device is idle, and the loops have every processor.
  FResult.Calibration = FMachine.Calibrate();
  // The device's clock starts its count here: what setup ran is no pass's.
  if (FPhases.Take) {
    FPhases.Take();
  }
  int i = 0;
  while (i < kSamplesPerRun) {
    int32_t j = 0;
    double sum = 0.0;
    if (Terminated()) {
      break;
    }
    // Read between passes, like the sleep: never inside a timed interval.
    const TMachineSnapshot start = FMachine.Snapshot();
    while (!Terminated()) {
      if (!TimedPass(j, sum)) {
        FPost(WM_RUNFINISHED, FThreadId);
        return;
      }
      ++j;
      if (sum >= FSampleSeconds) {
        break;
      }
      FClock.Sleep(1);
    }
    if (Terminated()) {
      break;
    }
    FResult.Samples[i] = {j, sum};
    FResult.Evidence.push_back(SampleEvidence(start, FMachine.Snapshot()));
    ++i;
    FResult.SamplesDone = i;
    FSamplesDone.store(i);
    if (FPhases.Run && !TimePhases(j)) {
      FPost(WM_RUNFINISHED, FThreadId);
      return;
    }
  }

  if (Terminated()) {
    FResult.Status = TRunStatus::Stopped;
    FPost(WM_RUNSTOPPED, FThreadId);
    return;
  }
  // Strictly greater: among equal samples the earliest stays.
  double best = FResult.Samples[0].Rate();
  for (int k = 1; k < kSamplesPerRun; ++k) {
    if (FResult.Samples[k].Rate() > best) {
      best = FResult.Samples[k].Rate();
    }
  }
  FResult.Status = TRunStatus::Measured;
  FResult.Rate = best;
  FPost(WM_RUNFINISHED, FThreadId);
}
