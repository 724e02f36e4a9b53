// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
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
  TTerminalView(TRunController& controller, TStandardOutput& output, bool showProgress);

  // Redraws the progress line (run k of n, test, r, t, sample).
  void UpdateProgress();
  void ClearProgress();

 private:
  void PrintNewLines();
  void PrintDeviceLost();
  // "run k of n: <test>, r=<r>, t=<t>", of the current run
  std::string RunText() const;

  TRunController& FController;
  TStandardOutput& FOutput;
  TReportFollower FReport;
  bool FShowProgress;
  bool FProgressShown = false;
  std::string FProgress;  // the text on the progress line while it is shown
};
