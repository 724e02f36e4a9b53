// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QEvent>
#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_thread.h"
#include "run_backend.h"
#include "sweep_result.h"

// A worker's message as the controller receives it (posted to its thread).
class TRunEvent final : public QEvent {
 public:
  TRunEvent(TRunMessage message, uint64_t wparam)
      : QEvent(static_cast<QEvent::Type>(message)), WParam(wparam) {}
  const uint64_t WParam;
};

// How a sweep is measured and reported, fixed for the controller's life.
struct TSweepOptions {
  std::string Program = "taluvic";  // the front end, as results name it
  std::vector<int32_t> Schedule{RunOrder.begin(), RunOrder.end()};  // catalogue rows
  double SampleSeconds = kDefaultSampleSeconds;
  std::string DecimalSeparator = ".";  // of the report's rates, for the views
  bool Verify = true;  // check each run's output against the reference model before timing it
};

// Drives the sweep: the runs of the plan in order (or in an order given at Start), each
// timed by a TBenchThread. Runs never overlap: the next run is set up from the handler of
// the previous run's message.
// The results go into the sweep's record, TSweepResult; the signals say when it changed,
// and the window, the terminal, the result file and the store render from it.
// With a second backend (another adapter, `versus`), every run is set up on both and one
// worker interleaves their frames; each side has its own record, its own frame cache and
// its own output check, and a side that fails ends the run for both.
class TRunController : public QObject {
  Q_OBJECT

 public:
  TRunController(TRunBackend& backend, TClock& clock, TMachineProbe& machine,
                 TSweepOptions options);
  TRunController(TRunBackend& backend, TRunBackend* versus, TClock& clock, TMachineProbe& machine,
                 TSweepOptions options);
  // Stops a running worker and waits for it; no message is handled after this.
  ~TRunController() override;

  // Start: refuses a frame size the adapter cannot take (returns one line saying why,
  // and nothing starts); otherwise begins the sweep with the first scheduled run and
  // returns an empty text. Does nothing while measuring. `order` holds every run index
  // once, in the order to measure them; empty, the plan's order.
  std::string Start(int32_t frameWidth, int32_t frameHeight, std::vector<int32_t> order = {});
  // The record a sweep of W x H starts from: the plan, the program, the adapter and host
  // as they are now, every run not run yet.
  TSweepResult NewRecord(int32_t frameWidth, int32_t frameHeight);
  // Stop: asks the running worker to terminate; without a sweep under way it does
  // nothing. A stop that reaches the worker after its run has finished, or comes while
  // a run is being set up, still ends the sweep once that run's result is in.
  void Stop();
  // A request to close the window: true when it may close now. While measuring it stops
  // the sweep and returns false; CloseReady follows once the sweep has ended, however it
  // ends. A Start forgets a request still pending.
  bool RequestClose();

  bool Measuring() const { return FThread != nullptr; }
  // The sweep under way, or the last one; null before the first Start.
  const TSweepResult* Result() const { return FResult ? &*FResult : nullptr; }
  // The second side's record of that sweep; null without a second backend.
  const TSweepResult* VersusResult() const { return FVersusResult ? &*FVersusResult : nullptr; }
  // With a second backend: by run index, the frames' times of the two sides' samples.
  const std::vector<TBlockPairs>& Pairs() const { return FPairs; }
  const TSweepPlan& Plan() const { return FPlan; }
  const TSweepOptions& Options() const { return FOptions; }
  const TTestInfo& CurTest() const { return FCurTest; }
  int32_t RunIndex() const { return FRunIndex; }    // of the current or last run
  int32_t RunsBefore() const { return FOrderPos; }  // the current or last run's, this sweep
  int32_t RunCount() const { return FPlan.RunCount(); }
  int32_t TestPos() const { return FPlan.Run(FRunIndex).TestPos; }
  int32_t Radius() const { return FPlan.Run(FRunIndex).Radius; }
  int32_t Temporal() const { return FPlan.Run(FRunIndex).Temporal; }
  int32_t SamplesDone() const { return FThread ? FThread->SamplesDone() : 0; }
  // Why the sweep under way, or the last one, has no limits on the side's adapter (0, or 1
  // with a versus) though its device has a clock: the failed call's message; empty
  // otherwise. The sweep goes on without them.
  const std::string& LimitsProblem(size_t side = 0) const { return FLimits[side].Problem; }

 signals:
  // A new sweep: its result is empty.
  void Cleared();
  void MeasuringChanged(bool measuring);
  void RunStarted(int runIndex);
  // The run's result is in Result() (measured, stopped, failed or wrong output).
  void RunEnded(int runIndex);
  // The run lost the device; follows its RunEnded, and a new device is made next.
  void DeviceLost(int runIndex);
  // The sweep's status is final: complete, stopped or failed.
  void SweepEnded();
  void CloseReady();

 protected:
  bool event(QEvent* event) override;

 private:
  void LoadTest(int32_t pos);
  void SetupRun();
  TSweepResult NewRecordOf(TRunBackend& backend, int32_t frameWidth, int32_t frameHeight);
  // The backends in their sides' order: one, or two with a versus.
  std::vector<TRunBackend*> Backends() const;
  // By side: one result, or two with a versus.
  void EndRun(std::vector<TRunResult> results);
  void EndSweep(TSweepStatus status);
  void WMRunEnded(uint64_t wparam);
  bool FromCurrentWorker(uint64_t wparam) const;

  TRunBackend& FBackend;
  TRunBackend* FVersus;  // null: one side
  TClock& FClock;
  TMachineProbe& FMachine;
  TSweepOptions FOptions;
  TSweepPlan FPlan;

  TTestInfo FCurTest{};
  std::vector<int32_t> FOrder;  // run indices in the order measured
  int32_t FOrderPos = 0;        // FRunIndex's position in FOrder
  int32_t FRunIndex = 0;
  std::optional<TSweepResult> FResult;
  std::optional<TSweepResult> FVersusResult;
  std::vector<TBlockPairs> FPairs;
  int64_t FSweepStart = 0;  // FClock's counter at Start
  // Of the run being timed, by side.
  std::vector<std::optional<TVerification>> FVerification;
  std::vector<int32_t> FBands;
  // By side, the adapters' limits, measured on the sweep's first worker before its run's
  // passes; written by that worker only, read once it has been joined.
  std::vector<TLimitsMeasuring> FLimits;
  bool FLimitsMeasured = false;  // asked of a worker this sweep
  bool FStopRequested = false;
  bool FClosePending = false;
  std::unique_ptr<TBenchThread> FThread;
};
