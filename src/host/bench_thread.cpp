// SPDX-License-Identifier: Apache-2.0
#include "bench_thread.h"

#include <algorithm>
#include <utility>

namespace {
// Measures a run on a worker thread that starts as the last step of construction. Execute does the
// untimed device work and the calibration, then takes samples one by one through TakeSample and
// TimedPass, each followed by TimePhases where a side has a device clock. The worker alone writes
// the sides' results, without a lock, so they may be read only after the join; the two atomics are
// what both threads touch meanwhile. A stop request is noticed between passes, never within one.
std::atomic<uint64_t> NextThreadId{1};

std::vector<TBenchSide> OneSide(TFramePass pass, TPhaseClock phases) {
  std::vector<TBenchSide> sides;
  sides.push_back({std::move(pass), std::move(phases)});
  return sides;
}

}  // namespace

TBenchThread::TBenchThread(TFramePass pass, TClock& clock, TMachineProbe& machine,
                           TRunMessagePoster post, double sampleSeconds, TPhaseClock phases,
                           TDeviceWork before)
    : TBenchThread(OneSide(std::move(pass), std::move(phases)), clock, machine, std::move(post),
                   sampleSeconds, std::move(before)) {}

TBenchThread::TBenchThread(std::vector<TBenchSide> sides, TClock& clock, TMachineProbe& machine,
                           TRunMessagePoster post, double sampleSeconds, TDeviceWork before)
    : FSides([&] {
        std::vector<TSide> own;
        for (TBenchSide& side : sides) {
          own.push_back({std::move(side.Pass), std::move(side.Phases), {}});
        }
        return own;
      }()),
      FClock(clock),
      FMachine(machine),
      FPost(std::move(post)),
      FSampleSeconds(sampleSeconds),
      FBefore(std::move(before)),
      FThreadId(NextThreadId.fetch_add(1)),
      FThread([this] { Execute(); }) {}

TBenchThread::~TBenchThread() {
  // Without the request first, the join would wait for the whole run.
  Terminate();
  if (FThread.joinable()) {
    FThread.join();
  }
}

TRunResult TBenchThread::Join() {
  return std::move(JoinSides().front());
}

std::vector<TRunResult> TBenchThread::JoinSides() {
  if (FThread.joinable()) {
    FThread.join();
  }
  std::vector<TRunResult> results;
  // The results are moved out, so they can be collected once.
  for (TSide& side : FSides) {
    results.push_back(std::move(side.Result));
  }
  return results;
}

size_t TBenchThread::SideOfStep(int64_t step) const {
  const auto count = static_cast<int64_t>(FSides.size());
  const int64_t position = step % count;
  // Even rounds go forwards and odd ones backwards: with two sides, steps 0, 1, 2, 3 give sides 0,
  // 1, 1, 0. With one side it is always 0.
  return static_cast<size_t>((step / count) % 2 == 0 ? position : count - 1 - position);
}

bool TBenchThread::TimedPass(TSide& side, int32_t FrameNo, double& seconds) {
  const int64_t before = FClock.Counter();
  const TCallResult pass = side.Pass(FrameNo);
  const int64_t after = FClock.Counter();
  if (pass.Failed()) {
    // FailedRun builds a new result, so the count of finished samples is carried across.
    const int32_t samplesDone = side.Result.SamplesDone;
    side.Result = FailedRun(pass);
    side.Result.SamplesDone = samplesDone;
    return false;
  }
  seconds += static_cast<double>(after - before) / static_cast<double>(FClock.Frequency());
  return true;
}

bool TBenchThread::TimePhases(TSide& side, int32_t FrameNo) {
  TRunResult& result = side.Result;
  double sampled = 0.0;
  for (int k = 0; k < result.SamplesDone; ++k) {
    sampled += result.Samples[k].Seconds;
  }
  // The allowance covers the whole run: with samples of 2 s, 0.1 s may be spent after the first,
  // and 0.2 s in all after the second. It is checked before each pass, so the last may overshoot,
  // which leaves less for later samples.
  double timed = 0.0;
  for (const TPhaseTimes& phases : result.Phases) {
    timed += phases.WallSeconds;
  }
  side.Phases.Run(true);
  TPhaseTimes phases;
  bool passed = true;
  // The frames go on from the sample's, so each uploads one new frame as the sample's did.
  while (passed && !Terminated() &&
         ((result.Phases.empty() && phases.Frames == 0) ||
          timed + phases.WallSeconds < kPhaseShare * sampled)) {
    FClock.Sleep(1);
    passed = TimedPass(side, FrameNo + phases.Frames, phases.WallSeconds);
    phases.Frames += passed ? 1 : 0;
  }
  // Reached after a failed pass too, so the clock does not stay on.
  side.Phases.Run(false);
  const TPhaseTimes device = side.Phases.Take();
  // With the allowance already spent, an entry of zero frames is still added, which keeps one
  // entry per sample. A stopped run adds none.
  if (passed && !Terminated()) {
    phases.UploadSeconds = device.UploadSeconds;
    phases.FilterSeconds = device.FilterSeconds;
    phases.ReadBackSeconds = device.ReadBackSeconds;
    result.Phases.push_back(phases);
  }
  return passed;
}

bool TBenchThread::TakeSample() {
  for (TSide& side : FSides) {
    side.Frames = 0;
    side.Seconds = 0.0;
  }
  const auto reached = [this] {
    return std::all_of(FSides.begin(), FSides.end(),
                       [this](const TSide& side) { return side.Seconds >= FSampleSeconds; });
  };
  while (!Terminated()) {
    const size_t index = SideOfStep(FStep);
    TSide& side = FSides[index];
    double seconds = 0.0;
    if (!TimedPass(side, side.Frames, seconds)) {
      return false;
    }
    side.Seconds += seconds;
    ++side.Frames;
    ++FStep;
    // Each full round adds one time to either list, so equal positions hold the two frames of one
    // round, whichever ran first.
    if (FSides.size() > 1) {
      (index == 0 ? FPairs.BaselineSeconds : FPairs.CurrentSeconds).push_back(seconds);
    }
    // Stopping only at the end of a round gives both sides equal frame counts, and lets the next
    // sample begin on a round's first step, as FStep is not reset.
    if (FStep % static_cast<int64_t>(FSides.size()) == 0 && reached()) {
      break;
    }
    FClock.Sleep(1);
  }
  return true;
}

void TBenchThread::Execute() {
  if (FBefore) {
    FBefore();
  }
  // Before the first pass: the device is idle, and the loops have every processor.
  const TCalibration calibration = FMachine.Calibrate();
  for (TSide& side : FSides) {
    side.Result.Calibration = calibration;
    // The device's clock starts its count here: what setup ran is no pass's.
    if (side.Phases.Take) {
      side.Phases.Take();
    }
  }
  int i = 0;
  while (i < kSamplesPerRun) {
    if (Terminated()) {
      break;
    }
    // Read between passes, like the sleep: never inside a timed interval.
    const TMachineSnapshot start = FMachine.Snapshot();
    if (!TakeSample()) {
      FPost(WM_RUNFINISHED, FThreadId);
      return;
    }
    // TakeSample also returns true when it was stopped midway; that partial sample is dropped
    // here.
    if (Terminated()) {
      break;
    }
    const TSampleEvidence evidence = SampleEvidence(start, FMachine.Snapshot());
    ++i;
    for (TSide& side : FSides) {
      side.Result.Samples[i - 1] = {side.Frames, side.Seconds};
      side.Result.Evidence.push_back(evidence);
      side.Result.SamplesDone = i;
    }
    FSamplesDone.store(i);
    for (TSide& side : FSides) {
      if (side.Phases.Run && !TimePhases(side, side.Frames)) {
        FPost(WM_RUNFINISHED, FThreadId);
        return;
      }
    }
  }

  // Read once, so that a Terminate arriving during the loop cannot make the statuses and the
  // message disagree.
  const bool stopped = Terminated();
  for (TSide& side : FSides) {
    TRunResult& result = side.Result;
    if (stopped) {
      result.Status = TRunStatus::Stopped;
      continue;
    }
    // Strictly greater: among equal samples the earliest stays.
    double best = result.Samples[0].Rate();
    for (int k = 1; k < kSamplesPerRun; ++k) {
      best = std::max(best, result.Samples[k].Rate());
    }
    result.Status = TRunStatus::Measured;
    result.Rate = best;
  }
  FPost(stopped ? WM_RUNSTOPPED : WM_RUNFINISHED, FThreadId);
}
