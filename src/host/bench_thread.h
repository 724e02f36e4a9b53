#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "clock.h"
#include "run_messages.h"

// The frame pass of a run, called once per frame with the frame counter.
using TFramePass = std::function<void(int32_t FrameNo)>;

inline constexpr double kDefaultSampleSeconds = 1.0;

// Times one measured run on its own thread: four samples of back-to-back frame
// passes, each sample lasting at least `sampleSeconds` of summed pass time.
// The best sample goes into the result slot before WM_RUNFINISHED is posted;
// after Terminate nothing is written and WM_RUNSTOPPED is posted instead.
// Exactly one message is posted, as the thread's last action.
class TBenchThread {
 public:
  TBenchThread(double* result, TFramePass pass, TClock& clock, TRunMessagePoster post,
               double sampleSeconds = kDefaultSampleSeconds);
  // Requests termination and waits for the thread to end.
  ~TBenchThread();

  TBenchThread(const TBenchThread&) = delete;
  TBenchThread& operator=(const TBenchThread&) = delete;

  void Terminate() { FTerminated.store(true); }
  // Unique for the life of the process, never reused, so a message from an
  // earlier worker can never be taken for one of the current worker.
  uint64_t ThreadId() const { return FThreadId; }
  // Samples completed so far, 0 to 4 (for progress displays).
  int SamplesDone() const { return FSamplesDone.load(); }

 private:
  void Execute();
  bool Terminated() const { return FTerminated.load(); }

  double* FResult;
  TFramePass FPass;
  TClock& FClock;
  TRunMessagePoster FPost;
  double FSampleSeconds;
  uint64_t FThreadId;
  std::atomic<bool> FTerminated{false};
  std::atomic<int> FSamplesDone{0};
  std::thread FThread;  // last: starts once every field above is set
};
