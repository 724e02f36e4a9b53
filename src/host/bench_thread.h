// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "call_result.h"
#include "clock.h"
#include "machine_probe.h"
#include "run_messages.h"
#include "sweep_plan.h"

// The frame pass of a run, called once per frame with the frame counter. It returns its
// first failed device call, or success.
using TFramePass = std::function<TCallResult(int32_t FrameNo)>;

// Times one measured run on its own thread: kSamplesPerRun samples of back-to-back frame
// passes, each lasting at least `sampleSeconds` of summed pass time. The machine's speed is
// calibrated before the first pass, and what the machine did is read around each sample;
// neither touches the timed passes. Exactly one message
// is posted, as the thread's last action: WM_RUNFINISHED when the run is measured or a
// pass failed, WM_RUNSTOPPED after Terminate. The result is handed over by Join.
class TBenchThread {
 public:
  TBenchThread(TFramePass pass, TClock& clock, TMachineProbe& machine, TRunMessagePoster post,
               double sampleSeconds = kDefaultSampleSeconds);
  // Requests termination and waits for the thread to end.
  ~TBenchThread();

  TBenchThread(const TBenchThread&) = delete;
  TBenchThread& operator=(const TBenchThread&) = delete;

  void Terminate() { FTerminated.store(true); }
  // Waits for the thread to end and hands over the run's result: Measured with its
  // samples, Failed with the pass's failure, or Stopped.
  TRunResult Join();
  // Unique for the life of the process, never reused, so a message from an
  // earlier worker can never be taken for one of the current worker.
  uint64_t ThreadId() const { return FThreadId; }
  // Samples completed so far (for progress displays).
  int SamplesDone() const { return FSamplesDone.load(); }

 private:
  void Execute();
  bool Terminated() const { return FTerminated.load(); }

  TFramePass FPass;
  TClock& FClock;
  TMachineProbe& FMachine;
  TRunMessagePoster FPost;
  double FSampleSeconds;
  uint64_t FThreadId;
  TRunResult FResult;  // written by the thread only, read after it has ended
  std::atomic<bool> FTerminated{false};
  std::atomic<int> FSamplesDone{0};
  std::thread FThread;  // last: starts once every field above is set
};
