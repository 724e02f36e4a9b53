// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "block_pairs.h"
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

// One side of a run: its frame pass and its device's clock (empty where it has none).
struct TBenchSide {
  TFramePass Pass;
  TPhaseClock Phases;
};

// Times one measured run on its own thread: kSamplesPerRun samples of back-to-back frame
// passes, each lasting at least `sampleSeconds` of summed pass time. The machine's speed is
// calibrated before the first pass, and what the machine did is read around each sample;
// neither touches the timed passes. After each sample, where the device has a clock, more
// passes run timed on the device as well, phase by phase, as long as all the run's come to
// less than kPhaseShare of its samples' time (and one after the first sample in any case):
// on some devices the timestamps cost the frame time, and the samples' own passes must not
// pay it.
// With two sides (the same run set up on two adapters) the frames alternate between them,
// one frame a side in each round and the order reversed every round (A B B A ...), so that
// whatever else the machine does weighs on both alike and neither always follows the
// other. Each side has its own samples, each lasting `sampleSeconds` of its own pass time;
// a sample ends with the round in which both have reached it.
// Exactly one message is posted, as the thread's last action: WM_RUNFINISHED when the run
// is measured or a pass failed, WM_RUNSTOPPED after Terminate. The results are handed over
// by Join.
class TBenchThread {
 public:
  TBenchThread(TFramePass pass, TClock& clock, TMachineProbe& machine, TRunMessagePoster post,
               double sampleSeconds = kDefaultSampleSeconds, TPhaseClock phases = {},
               TDeviceWork before = {});
  // One or two sides.
  TBenchThread(std::vector<TBenchSide> sides, TClock& clock, TMachineProbe& machine,
               TRunMessagePoster post, double sampleSeconds, TDeviceWork before = {});

  // The passes timed on the device after the samples, as a share of the samples' time.
  static constexpr double kPhaseShare = 0.05;
  // Requests termination and waits for the thread to end.
  ~TBenchThread();

  TBenchThread(const TBenchThread&) = delete;
  TBenchThread& operator=(const TBenchThread&) = delete;

  void Terminate() { FTerminated.store(true); }
  // Waits for the thread to end and hands over the first side's result: Measured with its
  // samples, Failed with the pass's failure, or Stopped.
  TRunResult Join();
  // Waits for the thread to end and hands over every side's result, in the sides' order.
  // When a pass failed, its side's result is Failed and the others' are as they were.
  std::vector<TRunResult> JoinSides();
  // With two sides: their frames' times, once the thread has ended.
  const TBlockPairs& Pairs() const { return FPairs; }
  // Unique for the life of the process, never reused, so a message from an
  // earlier worker can never be taken for one of the current worker.
  uint64_t ThreadId() const { return FThreadId; }
  // Samples completed so far (for progress displays).
  int SamplesDone() const { return FSamplesDone.load(); }

 private:
  struct TSide {
    TFramePass Pass;
    TPhaseClock Phases;
    TRunResult Result;     // written by the thread only, read after it has ended
    int32_t Frames = 0;    // of the sample being taken
    double Seconds = 0.0;  // its summed pass time
  };

  void Execute();
  bool Terminated() const { return FTerminated.load(); }
  // The side of the step'th pass of the run: alternating, the order reversed every round.
  size_t SideOfStep(int64_t step) const;
  // One pass from frame FrameNo on, its time on the host's clock added to `seconds`; false
  // when it failed, and the side's run has failed with it.
  bool TimedPass(TSide& side, int32_t FrameNo, double& seconds);
  // Passes from frame FrameNo on, timed on the device, after the sample just taken; false
  // when one failed.
  bool TimePhases(TSide& side, int32_t FrameNo);
  // Takes the sample's frames round after round; false when a pass failed.
  bool TakeSample();

  std::vector<TSide> FSides;
  TClock& FClock;
  TMachineProbe& FMachine;
  TRunMessagePoster FPost;
  double FSampleSeconds;
  TDeviceWork FBefore;
  uint64_t FThreadId;
  int64_t FStep = 0;  // passes of the samples so far
  TBlockPairs FPairs;
  std::atomic<bool> FTerminated{false};
  std::atomic<int> FSamplesDone{0};
  std::thread FThread;  // last: starts once every field above is set
};
