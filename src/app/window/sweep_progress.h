// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QElapsedTimer>
#include <QStatusBar>
#include <QTimer>

class QProgressBar;
class TElidedLabel;
class TRunController;

// The sweep's progress at the foot of the window: the test and run (t, r), run k of n,
// the time taken and an estimate of what remains, and a bar that moves with each sample;
// once the sweep has ended, how steady its measurement was and how far its rates can be
// trusted.
class TSweepProgress : public QStatusBar {
 public:
  explicit TSweepProgress(QWidget* parent = nullptr);

  // Follows the controller of a new benchmark; the old one is gone.
  void Follow(TRunController& controller);

  TElidedLabel* Text;  // a long text is cut short, whole in its tooltip
  QProgressBar* Bar;

 private:
  void Update();

  TRunController* FController = nullptr;
  QElapsedTimer FElapsed;
  qint64 FSweepMs = 0;  // of the last sweep, once it has ended
  QTimer FTick;
};
