#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

#include "run_controller.h"

// Collects a sweep's results from the controller's stream and writes them as
// JSON: a schema version, the adapter, the frame size, the sample length, and
// per test every run's rate with its status, the block scores and the total.
// Numbers do not depend on the locale.
class TJsonReport {
 public:
  struct TAdapter {
    int Index;
    QString Description;
    QString Uuid;
  };

  TJsonReport(TRunController& controller, TAdapter adapter, int frameWidth, int frameHeight,
              QString version);

  // "complete" or "stopped"; runs not measured keep the status "not run".
  QJsonObject ToJson(const QString& status) const;
  // Writes atomically: the file is either the old one or the whole new one.
  // Returns an error text, empty on success.
  QString Write(const QString& fileName, const QString& status) const;

 private:
  struct TTest {
    QJsonArray Runs;
    QJsonArray BlockScores;
    QJsonObject Total;
  };

  const TSweepOptions& FOptions;
  TAdapter FAdapter;
  int FFrameWidth;
  int FFrameHeight;
  QString FVersion;
  std::vector<TTest> FTests;
};
