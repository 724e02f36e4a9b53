// SPDX-License-Identifier: Apache-2.0
#include "sweep_progress.h"

#include <QProgressBar>

#include "elided_label.h"
#include "limits_summary.h"
#include "phase_summary.h"
#include "run_controller.h"
#include "sample_spread.h"
#include "sweep_trust.h"

namespace {

// Twice a second, so the elapsed time, shown in whole seconds, does not visibly lag.
constexpr int kTickMs = 500;

// Minutes and seconds, with the rest of a second dropped: 125300 ms is "2:05". Minutes run on past
// an hour, as in "61:40".
QString Duration(qint64 ms) {
  const qint64 seconds = ms / 1000;
  return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace

TSweepProgress::TSweepProgress(QWidget* parent)
    : QStatusBar(parent), Text(new TElidedLabel), Bar(new QProgressBar) {
  setSizeGripEnabled(false);
  Bar->setMaximumWidth(240);
  Bar->setTextVisible(false);
  Bar->hide();
  addWidget(Text, 1);
  addPermanentWidget(Bar);
  FTick.setInterval(kTickMs);
  connect(&FTick, &QTimer::timeout, this, &TSweepProgress::Update);
}

// The controller is kept by pointer and read at each Update, so it must outlive its use here or be
// replaced by another call. The tick is stopped in case an earlier controller's sweep left it
// running.
void TSweepProgress::Follow(TRunController& controller) {
  FController = &controller;
  FTick.stop();
  connect(&controller, &TRunController::Cleared, this, [this] {
    FElapsed.start();
    FTick.start();
  });
  connect(&controller, &TRunController::RunStarted, this, &TSweepProgress::Update);
  connect(&controller, &TRunController::RunEnded, this, &TSweepProgress::Update);
  connect(&controller, &TRunController::SweepEnded, this, [this] {
    FTick.stop();
    // The time is fixed before Update, which shows it for an ended sweep; FElapsed itself would go
    // on counting.
    FSweepMs = FElapsed.elapsed();
    Update();
  });
  Update();
}

void TSweepProgress::Update() {
  const TSweepResult* sweep = FController->Result();
  if (!sweep) {
    Text->SetText("Ready");
    Bar->hide();
    return;
  }
  const int32_t runs = FController->RunCount();
  const int32_t index = FController->RunIndex();
  // The bar counts samples rather than runs, so it also moves within a run.
  Bar->setRange(0, runs * kSamplesPerRun);
  Bar->show();
  const QString run = QString("run %1 of %2").arg(index + 1).arg(runs);
  if (sweep->Status != TSweepStatus::Running) {
    const bool complete = sweep->Status == TSweepStatus::Complete;
    // A sweep that ended early leaves the bar at the start of the run it had reached.
    Bar->setValue(complete ? Bar->maximum() : index * kSamplesPerRun);
    QString status = SweepStatusName(sweep->Status);
    status[0] = status[0].toUpper();
    QString text = QString("%1: %2, %3").arg(status, run, Duration(FSweepMs));
    // How steady the measurement was, how far to trust it and where the time went, as the
    // terminal says it.
    for (const std::string& line : {SampleSpreadLine(*sweep), SweepTrustLine(*sweep),
                                    PhaseSharesLine(*sweep), LimitSharesLine(*sweep)}) {
      // A summary with nothing to say is empty and gets no separator.
      if (!line.empty()) {
        text += "  ·  " + QString::fromStdString(line);
      }
    }
    Text->SetText(text);
    return;
  }
  // Runs take about as long as each other, and samples as long as each other.
  const int32_t samples = index * kSamplesPerRun + FController->SamplesDone();
  Bar->setValue(samples);
  const qint64 elapsed = FElapsed.elapsed();
  QString text = QString("%1  t=%2  r=%3  ·  %4  ·  %5 elapsed")
                     .arg(QString::fromStdString(FController->CurTest().Name))
                     .arg(FController->Temporal())
                     .arg(FController->Radius())
                     .arg(run)
                     .arg(Duration(elapsed));
  // Before the first sample there is no pace to go by, and the division would be by zero. After 60
  // of 180 samples in 30 s, the 120 left are put at 60 s, "1:00".
  if (samples > 0) {
    text +=
        QString("  ·  about %1 left").arg(Duration(elapsed * (Bar->maximum() - samples) / samples));
  }
  Text->SetText(text);
}
