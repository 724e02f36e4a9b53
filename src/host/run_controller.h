#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench_thread.h"
#include "run_backend.h"
#include "test_catalogue.h"

// A worker's message as the controller receives it (posted to its thread).
class TRunEvent final : public QEvent {
 public:
  TRunEvent(TRunMessage message, uint64_t wparam)
      : QEvent(static_cast<QEvent::Type>(message)), WParam(wparam) {}
  const uint64_t WParam;
};

// How a sweep is measured and reported, fixed for the controller's life.
struct TSweepOptions {
  std::vector<int32_t> Schedule{RunOrder.begin(), RunOrder.end()};  // catalogue rows
  double SampleSeconds = kDefaultSampleSeconds;
  std::string DecimalSeparator = ".";
};

// Drives the sweep: for each scheduled test, t = 0..2 and inside it r = 1..4,
// one run timed by a TBenchThread. Runs never overlap: the next run is set up
// from the handler of the previous run's message. Every report line, score and
// state change goes out through the signals; the window, the terminal and the
// result file consume the same stream.
class TRunController : public QObject {
  Q_OBJECT

 public:
  TRunController(TRunBackend& backend, TClock& clock, TSweepOptions options);
  // Stops a running worker and waits for it; no message is handled after this.
  ~TRunController() override;

  // Start: clears the report and begins the sweep with the first scheduled test.
  void Start(int32_t frameWidth, int32_t frameHeight, const std::string& sizeText);
  // Stop: asks the running worker to terminate; without one it does nothing.
  // A stop that reaches the worker after its run has finished still ends the
  // sweep once that run's result is reported, instead of being lost.
  void Stop();

  bool Measuring() const { return FThread != nullptr; }
  const TTestInfo& CurTest() const { return FCurTest; }
  int32_t TestPos() const { return FTestPos; }
  int32_t Radius() const { return FRadius; }
  int32_t Temporal() const { return FTemporal; }
  int32_t SamplesDone() const { return FThread ? FThread->SamplesDone() : 0; }
  int32_t RunIndex() const;  // 0-based position of the current run in the sweep
  int32_t RunCount() const;
  const TSweepOptions& Options() const { return FOptions; }

 signals:
  void Cleared();
  void LineAdded(const QString& line);
  void MeasuringChanged(bool measuring);
  void RunMeasured(int testPos, int radius, int temporal, double fps);
  void BlockScored(int testPos, int temporal, double blockScore);
  void TestCompleted(int testPos, double totalScore);
  void SweepFinished(const QString& adapterDescription);
  // The sweep ended early (Stop, close, or a run that could not be set up).
  void SweepStopped();

 protected:
  bool event(QEvent* event) override;

 private:
  void LoadTest(int32_t pos);
  void SetupRun();
  void NextRun();
  void StopSweep();
  void WMRunFinished(uint64_t wparam);
  void WMRunStopped(uint64_t wparam);
  bool FromCurrentWorker(uint64_t wparam) const;
  void PrintFinalTable();
  void AddLine(const std::string& line);
  double& Fps(int32_t testPos, int32_t radius, int32_t temporal);

  TRunBackend& FBackend;
  TClock& FClock;
  TSweepOptions FOptions;

  TTestInfo FCurTest{};
  std::string FSizeText;
  int32_t FFrameWidth = 0;
  int32_t FFrameHeight = 0;
  int32_t FTestPos = 0;
  int32_t FRadius = 0;
  int32_t FTemporal = 0;
  double FBlockScore = 0.0;
  std::vector<double> FTotals;
  // Best rate per test position, r - 1 and t.
  std::vector<std::array<std::array<double, 3>, 4>> FFps;
  bool FStopRequested = false;
  std::unique_ptr<TBenchThread> FThread;
};
