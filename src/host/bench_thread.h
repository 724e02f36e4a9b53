// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "call_result.h"
#include "clock.h"
#include "machine_probe.h"
#include "phase_clock.h"
#include "run_messages.h"
#include "sweep_plan.h"

// The frame pass of a run, called once per frame with the frame counter. It returns its
// first failed device call, or success.
using TFramePass = std::function<TCallResult(int32_t FrameNo)>;
// Device work of the sweep's own, run on a run's thread before its calibration: untimed,
// and never beside a sample.
using TDeviceWork = std::function<void()>;

// Times one measured run on its own thread: kSamplesPerRun samples of back-to-back frame
// passes, each lasting at least `sampleSeconds` of summed pass time. The machine's speed is
// calibrated before the first pass, and what the machine did is read around each sample;
// neither touches the timed passes. After each sample, where the device has a clock, more
// passes run timed on the device as well, phase by phase, as long as all the run's come to
// less than kPhaseShare of its samples' time (and one after the first sample in any case):
// on some devices the timestamps cost the frame time, and the samples' own passes must not
// pay it. Exactly one message
// is posted, as the thread's last action: WM_RUNFINISHED when the run is measured or a
// pass failed, WM_RUNSTOPPED after Terminate. The result is handed over by Join.
class TBenchThread {
 public:
  TBenchThread(TFramePass pass, TClock& clock, TMachineProbe& machine, TRunMessagePoster post,
               double sampleSeconds = kDefaultSampleSeconds, TPhaseClock phases = {},
               TDeviceWork before = {});

  // The passes timed on the device after the samples, as a share of the samples' time.
  static constexpr double kPhaseShare = 0.05;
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
  // One pass from frame FrameNo on, its time on the host's clock added to `seconds`; false
  // when it failed, and the run has failed with it.
  bool TimedPass(int32_t FrameNo, double& seconds);
  // Passes from frame FrameNo on, timed on the device, after the sample just taken; false
  // when one failed.
  bool TimePhases(int32_t FrameNo);

  TFramePass FPass;
  TClock& FClock;
  TMachineProbe& FMachine;
  TRunMessagePoster FPost;
  double FSampleSeconds;
  TPhaseClock FPhases;
  TDeviceWork FBefore;
  uint64_t FThreadId;
  TRunResult FResult;  // written by the thread only, read after it has ended
  std::atomic<bool> FTerminated{false};
  std::atomic<int> FSamplesDone{0};
  std::thread FThread;  // last: starts once every field above is set
};
