// SPDX-License-Identifier: Apache-2.0
#include "terminal_view.h"

#include <algorithm>
#include <cstdio>

TTerminalView::TTerminalView(TRunController& controller, TStandardOutput& output, bool showProgress)
    : FController(controller),
      FOutput(output),
      FReport(controller.Options().DecimalSeparator),
      FShowProgress(showProgress) {
  connect(&controller, &TRunController::Cleared, this, [this] { FReport.Reset(); });
  connect(&controller, &TRunController::RunStarted, this, &TTerminalView::PrintNewLines);
  connect(&controller, &TRunController::RunEnded, this, &TTerminalView::PrintNewLines);
  connect(&controller, &TRunController::DeviceLost, this, &TTerminalView::PrintDeviceLost);
  connect(&controller, &TRunController::SweepEnded, this, [this] {
    ClearProgress();
    PrintNewLines();
  });
}

void TTerminalView::PrintNewLines() {
  for (const std::string& line : FReport.NewLines(*FController.Result())) {
    ClearProgress();
    if (!FOutput.Write(line + "\n")) {
      FController.Stop();
      return;
    }
  }
}

std::string TTerminalView::RunText() const {
  return "run " + std::to_string(FController.RunsBefore() + 1) + " of " +
         std::to_string(FController.RunCount()) + ": " + FController.CurTest().Name +
         ", r=" + std::to_string(FController.Radius()) +
         ", t=" + std::to_string(FController.Temporal());
}

void TTerminalView::PrintDeviceLost() {
  ClearProgress();
  const TRunResult& run = FController.Result()->Runs[FController.RunIndex()];
  std::fprintf(stderr, "taluvic-cli: %s: %s; making a new device on the same adapter\n",
               RunText().c_str(), run.Message.c_str());
}

void TTerminalView::UpdateProgress() {
  if (!FShowProgress || !FController.Measuring()) {
    return;
  }
  const int sample = std::min(FController.SamplesDone() + 1, kSamplesPerRun);
  const std::string progress =
      RunText() + ", sample " + std::to_string(sample) + " of " + std::to_string(kSamplesPerRun);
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
