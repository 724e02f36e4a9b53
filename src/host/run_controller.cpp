#include "run_controller.h"

#include <QCoreApplication>
#include <utility>

#include "report_format.h"
#include "thread_hand_over.h"

namespace {

constexpr int32_t kMaxRadius = 4;
constexpr int32_t kMaxTemporal = 2;
constexpr int32_t kRunsPerTest = kMaxRadius * (kMaxTemporal + 1);

}  // namespace

TRunController::TRunController(TRunBackend& backend, TClock& clock, TSweepOptions options)
    : FBackend(backend),
      FClock(clock),
      FOptions(std::move(options)),
      FTotals(FOptions.Schedule.size(), 0.0),
      FFps(FOptions.Schedule.size()) {}

TRunController::~TRunController() {
  FThread.reset();
}

int32_t TRunController::RunIndex() const {
  return FTestPos * kRunsPerTest + FTemporal * kMaxRadius + (FRadius - 1);
}

int32_t TRunController::RunCount() const {
  return static_cast<int32_t>(FOptions.Schedule.size()) * kRunsPerTest;
}

double& TRunController::Fps(int32_t testPos, int32_t radius, int32_t temporal) {
  return FFps[testPos][radius - 1][temporal];
}

void TRunController::AddLine(const std::string& line) {
  emit LineAdded(QString::fromStdString(line));
}

void TRunController::LoadTest(int32_t pos) {
  FCurTest = TestInfos[FOptions.Schedule[pos]];
}

void TRunController::Start(int32_t frameWidth, int32_t frameHeight, const std::string& sizeText) {
  if (FThread) {
    return;
  }
  emit Cleared();
  emit MeasuringChanged(true);
  FStopRequested = false;
  FBlockScore = 0.0;
  FTotals.assign(FOptions.Schedule.size(), 0.0);
  FTestPos = 0;
  LoadTest(0);
  AddLine(StartLine(FCurTest.Name, true));
  FRadius = 1;
  FTemporal = 0;
  FFrameWidth = frameWidth;
  FFrameHeight = frameHeight;
  FSizeText = sizeText;
  SetupRun();
}

void TRunController::Stop() {
  if (FThread) {
    FStopRequested = true;
    FThread->Terminate();
  }
}

void TRunController::SetupRun() {
  TFramePass pass = FBackend.SetupRun({FCurTest, FFrameWidth, FFrameHeight, FRadius, FTemporal});
  if (!pass) {
    StopSweep();
    return;
  }
  FThread = std::make_unique<TBenchThread>(
      &Fps(FTestPos, FRadius, FTemporal), std::move(pass), FClock,
      [this](TRunMessage message, uint64_t threadId) {
        auto* event = new TRunEvent(message, threadId);
        ReleaseToReceiver(event);
        QCoreApplication::postEvent(this, event);
      },
      FOptions.SampleSeconds);
}

bool TRunController::event(QEvent* event) {
  AcquireFromSender(event);
  switch (static_cast<int>(event->type())) {
    case WM_RUNFINISHED:
      WMRunFinished(static_cast<TRunEvent*>(event)->WParam);
      return true;
    case WM_RUNSTOPPED:
      WMRunStopped(static_cast<TRunEvent*>(event)->WParam);
      return true;
    default:
      return QObject::event(event);
  }
}

bool TRunController::FromCurrentWorker(uint64_t wparam) const {
  return FThread && FThread->ThreadId() == wparam;
}

void TRunController::WMRunFinished(uint64_t wparam) {
  if (!FromCurrentWorker(wparam)) {
    return;
  }
  FThread.reset();

  const double fps = Fps(FTestPos, FRadius, FTemporal);
  const int32_t r = FRadius;
  const int32_t t = FTemporal;
  FBlockScore += RunScore(fps, r, t);
  AddLine(RadiusLine(r, t, fps, FOptions.DecimalSeparator));
  emit RunMeasured(FTestPos, r, t, fps);

  FRadius = r + 1;
  if (FRadius > kMaxRadius) {
    FRadius = 1;
    FTemporal = t + 1;
    AddLine(BlockRule());
    FTotals[FTestPos] += FBlockScore;
    AddLine(ScoreLine(FBlockScore));
    AddLine("");
    emit BlockScored(FTestPos, t, FBlockScore);
    FBlockScore = 0.0;
  }
  if (FTemporal <= kMaxTemporal) {
    NextRun();
    return;
  }

  AddLine(TotalScoreLine(FCurTest.Name, FSizeText, FTotals[FTestPos]));
  AddLine("");
  emit TestCompleted(FTestPos, FTotals[FTestPos]);
  FTemporal = 0;
  FTestPos += 1;
  if (FTestPos < static_cast<int32_t>(FOptions.Schedule.size())) {
    if (FStopRequested) {
      StopSweep();
      return;
    }
    LoadTest(FTestPos);
    AddLine(StartLine(FCurTest.Name, false));
    SetupRun();
    return;
  }

  emit MeasuringChanged(false);
  PrintFinalTable();
}

void TRunController::PrintFinalTable() {
  const std::string description = FBackend.AdapterDescription();
  AddLine(AdapterLine(description, FSizeText));
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    for (int32_t r = 1; r <= kMaxRadius; ++r) {
      std::vector<double> row;
      for (size_t p = 0; p < FFps.size(); ++p) {
        row.push_back(Fps(static_cast<int32_t>(p), r, t));
      }
      AddLine(TableRow(r, t, row, FOptions.DecimalSeparator));
    }
  }
  AddLine(TableRule(static_cast<int>(FTotals.size())));
  AddLine(TotalsRow(FTotals));
  emit SweepFinished(QString::fromStdString(description));
}

void TRunController::WMRunStopped(uint64_t wparam) {
  if (!FromCurrentWorker(wparam)) {
    return;
  }
  FThread.reset();
  StopSweep();
}

void TRunController::NextRun() {
  if (FStopRequested) {
    StopSweep();
  } else {
    SetupRun();
  }
}

void TRunController::StopSweep() {
  emit MeasuringChanged(false);
  emit SweepStopped();
}
