#pragma once

#include <QObject>
#include <string>

#include "report_follower.h"
#include "run_controller.h"

// The sweep in a terminal: report lines on standard output as they come, and,
// when standard error is a terminal, one progress line there that each report
// line clears first.
class TTerminalView : public QObject {
 public:
  TTerminalView(TRunController& controller, bool showProgress);

  // Redraws the progress line (run k of n, test, r, t, sample).
  void UpdateProgress();
  void ClearProgress();

 private:
  void PrintNewLines();

  TRunController& FController;
  TReportFollower FReport;
  bool FShowProgress;
  bool FProgressShown = false;
  std::string FProgress;  // the text on the progress line while it is shown
};
