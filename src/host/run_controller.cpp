// SPDX-License-Identifier: Apache-2.0
#include "run_controller.h"

#include <QCoreApplication>
#include <QUuid>
#include <chrono>
#include <numeric>
#include <utility>

#include "frame_limits.h"
#include "host_facts_reader.h"
#include "program_build.h"
#include "thread_hand_over.h"

TRunController::TRunController(TRunBackend& backend, TClock& clock, TMachineProbe& machine,
                               TSweepOptions options)
    : FBackend(backend),
      FClock(clock),
      FMachine(machine),
      FOptions(std::move(options)),
      FPlan(FOptions.Schedule) {}

TRunController::~TRunController() {
  FThread.reset();
}

void TRunController::LoadTest(int32_t pos) {
  FCurTest = FPlan.Test(pos);
}

std::string TRunController::Start(int32_t frameWidth, int32_t frameHeight,
                                  std::vector<int32_t> order) {
  if (FThread) {
    return {};
  }
  std::string refusal = FrameSizeRefusal(FPlan, FBackend.MaxTextureSize(), frameWidth, frameHeight);
  if (!refusal.empty()) {
    return refusal;
  }
  FStopRequested = false;
  FClosePending = false;
  FLimits = {};
  FLimitsMeasured = false;
  FResult = NewRecord(frameWidth, frameHeight);
  FResult->StartTime = std::chrono::system_clock::now();
  FSweepStart = FClock.Counter();
  FOrder = std::move(order);
  if (FOrder.empty()) {
    FOrder.resize(static_cast<size_t>(FPlan.RunCount()));
    std::iota(FOrder.begin(), FOrder.end(), 0);
  }
  FOrderPos = 0;
  FRunIndex = FOrder.front();
  emit Cleared();
  emit MeasuringChanged(true);
  SetupRun();
  return {};
}

TSweepResult TRunController::NewRecord(int32_t frameWidth, int32_t frameHeight) {
  TSweepResult record(FPlan, frameWidth, frameHeight);
  record.Id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  record.Program = FOptions.Program;
  record.Version = TALUVIC_VERSION;
  record.Build = ProgramBuildId();
  record.Adapter = FBackend.Adapter();
  record.SlowdownPercent = FBackend.SlowdownPercent();
  record.Host = ReadHostFacts();
  record.SampleSeconds = FOptions.SampleSeconds;
  record.Verified = FOptions.Verify;
  return record;
}

void TRunController::Stop() {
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
  FClosePending = true;
  Stop();
  return false;
}

void TRunController::SetupRun() {
  const TRunKey key = FPlan.Run(FRunIndex);
  LoadTest(key.TestPos);
  FResult->Runs[FRunIndex].Status = TRunStatus::Running;
  emit RunStarted(FRunIndex);
  TRunSetup setup = FBackend.SetupRun({FCurTest, FResult->FrameWidth, FResult->FrameHeight,
                                       key.Radius, key.Temporal, FOptions.Verify});
  if (!setup.Pass) {
    EndRun(std::move(setup.Failure));
    return;
  }
  FVerification = setup.Verification;
  FBands = setup.Bands;
  TDeviceWork before;
  if (!FLimitsMeasured) {
    FLimitsMeasured = true;
    before = [this, width = FResult->FrameWidth, height = FResult->FrameHeight] {
      FLimits = FBackend.MeasureLimits(FPlan, width, height);
    };
  }
  FThread = std::make_unique<TBenchThread>(
      std::move(setup.Pass), FClock, FMachine,
      [this](TRunMessage message, uint64_t threadId) {
        auto* event = new TRunEvent(message, threadId);
        ReleaseToReceiver(event);
        QCoreApplication::postEvent(this, event);
      },
      FOptions.SampleSeconds, std::move(setup.Phases), std::move(before));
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
  if (!FromCurrentWorker(wparam)) {
    return;
  }
  const std::unique_ptr<TBenchThread> worker = std::move(FThread);
  TRunResult result = worker->Join();
  if (FLimits.Limits && !FResult->Limits) {
    FResult->Limits = FLimits.Limits;
  }
  result.Verification = FVerification;
  result.Bands = FBands;
  EndRun(std::move(result));
}

// Records a run's result and goes on with the next run, or ends the sweep. A run that lost
// the device is survived: the next run has a new device, and a sweep that goes on to its
// last run has failed all the same.
void TRunController::EndRun(TRunResult result) {
  const TRunStatus status = result.Status;
  const bool lost = result.DeviceLost();
  FResult->Runs[FRunIndex] = std::move(result);
  emit RunEnded(FRunIndex);
  if (lost) {
    emit DeviceLost(FRunIndex);
  }
  // Replaced even after the last run: the window's next sweep needs the device.
  const bool replaced = lost && FBackend.ReplaceDevice();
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
  FResult->Status = status;
  FResult->DurationSeconds =
      static_cast<double>(FClock.Counter() - FSweepStart) / static_cast<double>(FClock.Frequency());
  emit MeasuringChanged(false);
  emit SweepEnded();
  if (FClosePending) {
    FClosePending = false;
    emit CloseReady();
  }
}
