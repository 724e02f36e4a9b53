// SPDX-License-Identifier: Apache-2.0
#include "run_controller.h"

#include <QCoreApplication>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <numeric>
#include <utility>

#include "frame_limits.h"
#include "host_facts_reader.h"
#include "program_build.h"
#include "thread_hand_over.h"

namespace {

// A measured or stopped run is not counted, so in EndRun a failure on one side overwrites even a
// finished result on the other.
bool Ended(const TRunResult& run) {
  return run.Status == TRunStatus::Failed || run.Status == TRunStatus::WrongOutput;
}

// "adapter 2 (llvmpipe ...)"
std::string SideName(const TAdapterFacts& adapter) {
  // An adapter without an index still gets a name, "adapter ? (...)", because the optional is read
  // only when it is set.
  return "adapter " + (adapter.Index ? std::to_string(*adapter.Index) : std::string("?")) + " (" +
         adapter.Name + ")";
}

}  // namespace

TRunController::TRunController(TRunBackend& backend, TClock& clock, TMachineProbe& machine,
                               TSweepOptions options)
    : TRunController(backend, nullptr, clock, machine, std::move(options)) {}

TRunController::TRunController(TRunBackend& backend, TRunBackend* versus, TClock& clock,
                               TMachineProbe& machine, TSweepOptions options)
    : FBackend(backend),
      FVersus(versus),
      FClock(clock),
      FMachine(machine),
      FOptions(std::move(options)),
      FPlan(FOptions.Schedule),
      FLimits(versus != nullptr ? 2 : 1) {}

TRunController::~TRunController() {
  // The worker's callbacks capture this controller and write FLimits, so the worker has to be gone
  // before the members are.
  FThread.reset();
}

void TRunController::LoadTest(int32_t pos) {
  // SetupRun hands FCurTest to the backends by reference, and what it refers to changes when the
  // next run is loaded.
  FCurTest = FPlan.Test(pos);
}

std::string TRunController::Start(int32_t frameWidth, int32_t frameHeight,
                                  std::vector<int32_t> order) {
  if (FThread) {
    return {};
  }
  // Every backend must accept the size before any state changes, so a refused start leaves the
  // last sweep's records as they were.
  for (TRunBackend* backend : Backends()) {
    std::string refusal =
        FrameSizeRefusal(FPlan, backend->MaxTextureSize(), frameWidth, frameHeight);
    if (!refusal.empty()) {
      return refusal;
    }
  }
  // Cleared before the first signal below, so that a Stop or a close request made from one of its
  // slots is not lost.
  FStopRequested = false;
  FClosePending = false;
  FLimits.assign(FLimits.size(), {});
  FLimitsMeasured = false;
  FResult = NewRecord(frameWidth, frameHeight);
  FResult->StartTime = std::chrono::system_clock::now();
  // One entry per run with a versus, so that WMRunEnded can index it by run index whatever the
  // order; empty otherwise.
  FPairs.assign(FVersus ? static_cast<size_t>(FPlan.RunCount()) : 0, {});
  // The two records share a start time and name each other's Id, which ties them together as one
  // comparison.
  if (FVersus) {
    FVersusResult = NewRecordOf(*FVersus, frameWidth, frameHeight);
    FVersusResult->StartTime = FResult->StartTime;
    FVersusResult->VersusId = FResult->Id;
    FResult->VersusId = FVersusResult->Id;
  }
  FSweepStart = FClock.Counter();
  FOrder = std::move(order);
  // Three runs without an order give 0, 1, 2. With the order 2, 0, 1, FRunIndex starts at 2 while
  // FOrderPos starts at 0. The plan needs at least one run, since front() is taken.
  if (FOrder.empty()) {
    FOrder.resize(static_cast<size_t>(FPlan.RunCount()));
    std::iota(FOrder.begin(), FOrder.end(), 0);
  }
  FOrderPos = 0;
  FRunIndex = FOrder.front();
  emit Cleared();
  emit MeasuringChanged(true);
  // If setup fails, EndRun is called from inside this call, so the sweep may already be over when
  // Start returns.
  SetupRun();
  return {};
}

TSweepResult TRunController::NewRecord(int32_t frameWidth, int32_t frameHeight) {
  return NewRecordOf(FBackend, frameWidth, frameHeight);
}

std::vector<TRunBackend*> TRunController::Backends() const {
  std::vector<TRunBackend*> backends{&FBackend};
  if (FVersus) {
    backends.push_back(FVersus);
  }
  return backends;
}

TSweepResult TRunController::NewRecordOf(TRunBackend& backend, int32_t frameWidth,
                                         int32_t frameHeight) {
  TSweepResult record(FPlan, frameWidth, frameHeight);
  // A new identifier on every call: two records made with the same settings still differ.
  record.Id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  record.Program = FOptions.Program;
  record.Version = TALUVIC_VERSION;
  record.Build = ProgramBuildId();
  record.Adapter = backend.Adapter();
  record.SlowdownPercent = backend.SlowdownPercent();
  record.Host = ReadHostFacts();
  record.SampleSeconds = FOptions.SampleSeconds;
  record.Verified = FOptions.Verify;
  return record;
}

void TRunController::Stop() {
  // Terminate only asks. The sweep ends later, when the worker's message reaches WMRunEnded.
  if (FThread) {
    FStopRequested = true;
    FThread->Terminate();
  } else if (FResult && FResult->Status == TSweepStatus::Running) {
    // Asked while the run is being set up (from a slot of RunStarted): its worker stops
    // as soon as it exists.
    FStopRequested = true;
  }
}

bool TRunController::RequestClose() {
  if (!FThread) {
    return true;
  }
  // Kept until EndSweep, which emits CloseReady whatever status the sweep ends with.
  FClosePending = true;
  Stop();
  return false;
}

void TRunController::SetupRun() {
  const TRunKey key = FPlan.Run(FRunIndex);
  LoadTest(key.TestPos);
  FResult->Runs[FRunIndex].Status = TRunStatus::Running;
  if (FVersusResult) {
    FVersusResult->Runs[FRunIndex].Status = TRunStatus::Running;
  }
  emit RunStarted(FRunIndex);
  std::vector<TBenchSide> sides;
  FVerification.clear();
  FBands.clear();
  for (TRunBackend* backend : Backends()) {
    TRunSetup setup = backend->SetupRun({FCurTest, FResult->FrameWidth, FResult->FrameHeight,
                                         key.Radius, key.Temporal, FOptions.Verify});
    if (!setup.Pass) {
      // sides holds the backends already set up, so its size is the index of the one that failed:
      // 0 for the first, 1 for the versus. EndRun fills in the other side. It may also set up the
      // next run before it returns, so nothing may follow it here.
      std::vector<TRunResult> results(Backends().size());
      results[sides.size()] = std::move(setup.Failure);
      EndRun(std::move(results));
      return;
    }
    // Kept by side until WMRunEnded copies them into the results the worker hands back.
    FVerification.push_back(setup.Verification);
    FBands.push_back(setup.Bands);
    sides.push_back({std::move(setup.Pass), std::move(setup.Phases)});
  }
  // Both sides' limits, one after the other: neither adapter's is measured while the other
  // draws.
  TDeviceWork before;
  // Reached only once every side is set up, so if the first run fails in setup, the next run's
  // worker measures the limits. The flag is set on asking, so a failed measurement is not
  // repeated. Width and height are captured by value, which keeps the worker from reading FResult.
  if (!FLimitsMeasured) {
    FLimitsMeasured = true;
    before = [this, width = FResult->FrameWidth, height = FResult->FrameHeight] {
      const std::vector<TRunBackend*> backends = Backends();
      for (size_t side = 0; side < backends.size(); ++side) {
        FLimits[side] = backends[side]->MeasureLimits(FPlan, width, height);
      }
    };
  }
  FThread = std::make_unique<TBenchThread>(
      std::move(sides), FClock, FMachine,
      [this](TRunMessage message, uint64_t threadId) {
        // Runs on the worker's thread. postEvent may be called from there and takes ownership of
        // the event, which must therefore be on the heap; AcquireFromSender in event() is the
        // other half of the hand-over.
        auto* event = new TRunEvent(message, threadId);
        ReleaseToReceiver(event);
        QCoreApplication::postEvent(this, event);
      },
      FOptions.SampleSeconds, std::move(before));
  // Carries out a Stop that came while there was no worker to terminate.
  if (FStopRequested) {
    FThread->Terminate();
  }
}

bool TRunController::event(QEvent* event) {
  AcquireFromSender(event);
  switch (static_cast<int>(event->type())) {
    // The worker's result says how the run ended, so both messages are handled alike.
    case WM_RUNFINISHED:
    case WM_RUNSTOPPED:
      WMRunEnded(static_cast<TRunEvent*>(event)->WParam);
      return true;
    default:
      return QObject::event(event);
  }
}

bool TRunController::FromCurrentWorker(uint64_t wparam) const {
  return FThread && FThread->ThreadId() == wparam;
}

void TRunController::WMRunEnded(uint64_t wparam) {
  // A message from any worker but the current one is dropped, so it cannot end the wrong run.
  if (!FromCurrentWorker(wparam)) {
    return;
  }
  // Moved out first: Measuring() is false while the run's signals are emitted, and EndRun can put
  // the next worker into FThread. The join must come before FLimits is read, because the worker
  // writes it.
  const std::unique_ptr<TBenchThread> worker = std::move(FThread);
  std::vector<TRunResult> results = worker->JoinSides();
  for (size_t side = 0; side < results.size(); ++side) {
    TSweepResult& record = side == 0 ? *FResult : *FVersusResult;
    // FLimits keeps its values for the whole sweep, so each record takes them once.
    if (FLimits[side].Limits && !record.Limits) {
      record.Limits = FLimits[side].Limits;
    }
    results[side].Verification = FVerification[side];
    results[side].Bands = FBands[side];
  }
  if (FVersus) {
    FPairs[static_cast<size_t>(FRunIndex)] = worker->Pairs();
  }
  EndRun(std::move(results));
}

// Records a run's result and goes on with the next run, or ends the sweep. A run that lost
// the device is survived: the next run has a new device, and a sweep that goes on to its
// last run has failed all the same. A side that failed ends the run for the other side too,
// which records why.
void TRunController::EndRun(std::vector<TRunResult> results) {
  const std::vector<TRunBackend*> backends = Backends();
  // Noted before a failure is copied across, since the copy would make the healthy side look as if
  // it had lost its device too.
  std::vector<bool> lost;
  for (const TRunResult& result : results) {
    lost.push_back(result.DeviceLost());
  }
  // If both sides failed, each keeps its own message.
  const auto failed = std::find_if(results.begin(), results.end(), Ended);
  if (failed != results.end()) {
    const TRunResult failure = *failed;
    const std::string side = SideName(backends[failed - results.begin()]->Adapter());
    for (TRunResult& result : results) {
      if (!Ended(result)) {
        result = failure;
        result.Message = "the run failed on the other side, " + side + ": " + failure.Message;
        result.Verification.reset();
      }
    }
  }
  const TRunStatus status = results.front().Status;
  const bool anyLost = std::find(lost.begin(), lost.end(), true) != lost.end();
  FResult->Runs[FRunIndex] = std::move(results.front());
  if (FVersusResult) {
    FVersusResult->Runs[FRunIndex] = std::move(results.back());
  }
  emit RunEnded(FRunIndex);
  if (anyLost) {
    emit DeviceLost(FRunIndex);
  }
  // Replaced even after the last run: the window's next sweep needs the device.
  bool replaced = anyLost;
  // Stays false when no device was lost, so an ordinary failure ends the sweep below. Once one
  // replacement fails, the other side is not asked.
  for (size_t side = 0; side < lost.size(); ++side) {
    replaced = replaced && (!lost[side] || backends[side]->ReplaceDevice());
  }
  // The order decides: a stop that arrives after the last run was measured still leaves the sweep
  // complete, while one after an earlier run ends it as stopped.
  if ((status == TRunStatus::Failed && !replaced) || status == TRunStatus::WrongOutput) {
    EndSweep(TSweepStatus::Failed);
  } else if (status != TRunStatus::Stopped && FOrderPos + 1 == FPlan.RunCount()) {
    EndSweep(FResult->Failure() ? TSweepStatus::Failed : TSweepStatus::Complete);
  } else if (status == TRunStatus::Stopped || FStopRequested) {
    EndSweep(TSweepStatus::Stopped);
  } else {
    FRunIndex = FOrder[++FOrderPos];
    SetupRun();
  }
}

void TRunController::EndSweep(TSweepStatus status) {
  // Status and duration are final before any signal, as slots read the record. 30,000,000 ticks at
  // 10,000,000 a second give 3 seconds, setup included.
  FResult->Status = status;
  FResult->DurationSeconds =
      static_cast<double>(FClock.Counter() - FSweepStart) / static_cast<double>(FClock.Frequency());
  if (FVersusResult) {
    FVersusResult->Status = status;
    FVersusResult->DurationSeconds = FResult->DurationSeconds;
  }
  emit MeasuringChanged(false);
  emit SweepEnded();
  // Tested after SweepEnded, so a Start from one of its slots cancels the close.
  if (FClosePending) {
    FClosePending = false;
    emit CloseReady();
  }
}
