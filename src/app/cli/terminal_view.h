// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <chrono>
#include <string>

#include "report_follower.h"
#include "run_controller.h"
#include "standard_output.h"

// The sweep in a terminal: report lines on standard output as they come, and,
// when standard error is a terminal, one progress line there that each report
// line clears first. When standard output is lost the sweep stops: nobody would see the
// rest of the report. A run that loses the device is named in one line on standard error.
class TTerminalView : public QObject {
 public:
  // `printReport`: false when standard output has another table (--csv).
  TTerminalView(TRunController& controller, TStandardOutput& output, bool showProgress,
                bool printReport);

  // Redraws the progress line (the sweep k of n under --repeat, run k of n, test, r, t,
  // sample, and once a sample is in the time left).
  void UpdateProgress();
  void ClearProgress();
  // The sweep about to start is `sweep` (from 1) of `sweeps`.
  void SetSweepNumber(int32_t sweep, int32_t sweeps);

 private:
  void PrintNewLines();
  void PrintDeviceLost();
  // "run k of n: <test>, r=<r>, t=<t>", of the current run
  std::string RunText() const;
  // ", 2:05 left": of every sweep still to come, from how long this one has taken so far;
  // empty before its first sample is in.
  std::string TimeLeftText() const;

  TRunController& FController;
  TStandardOutput& FOutput;
  TReportFollower FReport;
  bool FShowProgress;
  bool FPrintReport;
  bool FProgressShown = false;
  std::string FProgress;  // the text on the progress line while it is shown
  int32_t FSweep = 1;
  int32_t FSweeps = 1;
  std::chrono::steady_clock::time_point FSweepStart;
};
