// SPDX-License-Identifier: Apache-2.0
#include "bench_thread.h"

#include <utility>

namespace {
// Runs a benchmark on its own thread, which starts in the constructor. Execute calibrates, then
// takes kSamplesPerRun samples, each a series of timed passes, and posts one closing message with
// the thread's id. The owner collects the result with Join.
std::atomic<uint64_t> NextThreadId{1};
}

// Members are initialized in declaration order, so FThread must be declared after everything
// Execute uses.
TBenchThread::TBenchThread(TFramePass pass, TClock& clock, TMachineProbe& machine,
                           TRunMessagePoster post, double sampleSeconds)
    : FPass(std::move(pass)),
      FClock(clock),
      FMachine(machine),
      FPost(std::move(post)),
      FSampleSeconds(sampleSeconds),
      FThreadId(NextThreadId.fetch_add(1)),
      FThread([this] { Execute(); }) {}

TBenchThread::~TBenchThread() {
  Terminate();
  if (FThread.joinable()) {
    FThread.join();
  }
}

// Waits for the run without asking it to stop. The result is moved out, so take it once.
TRunResult TBenchThread::Join() {
  if (FThread.joinable()) {
    FThread.join();
  }
  return std::move(FResult);
}

void TBenchThread::Execute() {
  // Before the first pass: the device is idle, and the loops have every processor.
  FResult.Calibration = FMachine.Calibrate();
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
      const int64_t before = FClock.Counter();
      const TCallResult pass = FPass(j);
      const int64_t after = FClock.Counter();
      if (pass.Failed()) {
        FResult = FailedRun(pass);
        // Set after the assignment above, which replaces the whole result.
        FResult.SamplesDone = i;
        FPost(WM_RUNFINISHED, FThreadId);
        return;
      }
      const int64_t frequency = FClock.Frequency();
      ++j;
      sum += static_cast<double>(after - before) / static_cast<double>(frequency);
      // Only pass time counts. With a 0.5 second target and 0.2 second passes, the sample ends at
      // j = 3.
      if (sum >= FSampleSeconds) {
        break;
      }
      FClock.Sleep(1);
    }
    // A sample cut short is dropped, not recorded.
    if (Terminated()) {
      break;
    }
    FResult.Samples[i] = {j, sum};
    FResult.Evidence.push_back(SampleEvidence(start, FMachine.Snapshot()));
    ++i;
    FResult.SamplesDone = i;
    FSamplesDone.store(i);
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
