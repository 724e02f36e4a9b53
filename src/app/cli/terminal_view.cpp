#include "terminal_view.h"

#include <cstdio>

TTerminalView::TTerminalView(TRunController& controller, bool showProgress)
    : FController(controller), FShowProgress(showProgress) {
  connect(&controller, &TRunController::LineAdded, this, [this](const QString& line) {
    ClearProgress();
    std::fputs(line.toStdString().c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  connect(&controller, &TRunController::MeasuringChanged, this, [this](bool measuring) {
    if (!measuring) {
      ClearProgress();
    }
  });
}

void TTerminalView::UpdateProgress() {
  if (!FShowProgress || !FController.Measuring()) {
    return;
  }
  std::fprintf(stderr, "\r\033[Krun %d of %d: %s, r=%d, t=%d, sample %d of 4",
               FController.RunIndex() + 1, FController.RunCount(),
               FController.CurTest().Name.c_str(), FController.Radius(), FController.Temporal(),
               FController.SamplesDone() + 1 > 4 ? 4 : FController.SamplesDone() + 1);
  std::fflush(stderr);
  FProgressShown = true;
}

void TTerminalView::ClearProgress() {
  if (FProgressShown) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    FProgressShown = false;
  }
}
