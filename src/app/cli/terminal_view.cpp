#include "terminal_view.h"

#include <algorithm>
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
  const int sample = std::min(FController.SamplesDone() + 1, 4);
  const std::string progress = "run " + std::to_string(FController.RunIndex() + 1) + " of " +
                               std::to_string(FController.RunCount()) + ": " +
                               FController.CurTest().Name +
                               ", r=" + std::to_string(FController.Radius()) +
                               ", t=" + std::to_string(FController.Temporal()) + ", sample " +
                               std::to_string(sample) + " of 4";
  if (FProgressShown && progress == FProgress) {
    return;
  }
  std::fprintf(stderr, "\r\033[K%s", progress.c_str());
  std::fflush(stderr);
  FProgress = progress;
  FProgressShown = true;
}

void TTerminalView::ClearProgress() {
  if (FProgressShown) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    FProgressShown = false;
  }
}
