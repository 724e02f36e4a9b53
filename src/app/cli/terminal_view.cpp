// SPDX-License-Identifier: Apache-2.0
#include "terminal_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Follows one run controller and shows its sweep in a terminal. The controller's signals drive the
// report: each one asks the report follower for lines not yet printed and writes them to standard
// output. The progress line is separate, lives on standard error and is redrawn when
// UpdateProgress is called. Both may share one screen, so whatever prints a line clears the
// progress line first. The controller and the output are held by reference and must outlive the
// view.
TTerminalView::TTerminalView(TRunController& controller, TStandardOutput& output, bool showProgress,
                             bool printReport)
    : FController(controller),
      FOutput(output),
      FReport(controller.Options().DecimalSeparator),
      FShowProgress(showProgress),
      FPrintReport(printReport) {
  // Restarts the report and the clock together; TimeLeftText measures from this moment.
  connect(&controller, &TRunController::Cleared, this, [this] {
    FReport.Reset();
    FSweepStart = std::chrono::steady_clock::now();
  });
  connect(&controller, &TRunController::RunStarted, this, &TTerminalView::PrintNewLines);
  connect(&controller, &TRunController::RunEnded, this, &TTerminalView::PrintNewLines);
  connect(&controller, &TRunController::DeviceLost, this, &TTerminalView::PrintDeviceLost);
  // Clears explicitly, because PrintNewLines leaves the progress line alone when it has no lines
  // to print.
  connect(&controller, &TRunController::SweepEnded, this, [this] {
    ClearProgress();
    PrintNewLines();
  });
}

void TTerminalView::PrintNewLines() {
  if (!FPrintReport) {
    return;
  }
  for (const std::string& line : FReport.NewLines(*FController.Result())) {
    ClearProgress();
    // A failed write stops the sweep and drops the lines still waiting.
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

// Until this is called both are 1: the progress line then names no sweep, and the time left covers
// the current one alone.
void TTerminalView::SetSweepNumber(int32_t sweep, int32_t sweeps) {
  FSweep = sweep;
  FSweeps = sweeps;
}

std::string TTerminalView::TimeLeftText() const {
  // With nothing done the share below would be 0, and dividing by it would give no usable time.
  if (FController.SamplesDone() == 0 && FController.RunsBefore() == 0) {
    return {};
  }
  // The share of this sweep that is done, counting the current run by its samples: 3 of 10 runs
  // and half of the fourth give 0.35. Samples beyond kSamplesPerRun add nothing.
  const double done =
      (FController.RunsBefore() +
       std::min(FController.SamplesDone(), kSamplesPerRun) / static_cast<double>(kSamplesPerRun)) /
      FController.RunCount();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - FSweepStart).count();
  // 70 s at a share of 0.35 make 200 s a sweep. In sweep 1 of 2 that leaves 130 + 200 = 330 s,
  // shown as "5:30".
  const double sweepSeconds = elapsed / done;
  const auto left = static_cast<int64_t>(
      std::lround(sweepSeconds * (1.0 - done) + sweepSeconds * (FSweeps - FSweep)));
  char text[32];
  // From an hour on the hours are shown too: 3725 s is "1:02:05", 125 s is "2:05".
  if (left >= 3600) {
    std::snprintf(text, sizeof text, ", %lld:%02lld:%02lld left",
                  static_cast<long long>(left / 3600), static_cast<long long>(left / 60 % 60),
                  static_cast<long long>(left % 60));
  } else {
    std::snprintf(text, sizeof text, ", %lld:%02lld left", static_cast<long long>(left / 60),
                  static_cast<long long>(left % 60));
  }
  return text;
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
  // Names the sample being taken, one past those done, and stays at the last number once all are
  // in.
  const int sample = std::min(FController.SamplesDone() + 1, kSamplesPerRun);
  const std::string sweep =
      FSweeps > 1 ? "sweep " + std::to_string(FSweep) + " of " + std::to_string(FSweeps) + ", "
                  : "";
  const std::string progress = sweep + RunText() + ", sample " + std::to_string(sample) + " of " +
                               std::to_string(kSamplesPerRun) + TimeLeftText();
  // The shown flag matters as well as the text: after ClearProgress the same text has to be drawn
  // again.
  if (FProgressShown && progress == FProgress) {
    return;
  }
  // Returns to the line's start and erases it, so a shorter text leaves no tail of a longer one.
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
