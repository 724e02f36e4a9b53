#pragma once

#include <QJsonObject>
#include <QString>

#include "sweep_result.h"

// A sweep's results as JSON: a schema version, the adapter, the frame size, the sample
// length, and per test every run with its status (and its rate when measured, its error
// when failed), the block scores and the total of what completed. Numbers do not depend
// on the locale.
class TJsonReport {
 public:
  struct TAdapter {
    int Index;
    QString Description;
    QString Uuid;
  };

  // `program` is the front end that measured: "taluvic" or "taluvic-cli".
  TJsonReport(QString program, TAdapter adapter, double sampleSeconds, QString version);

  QJsonObject ToJson(const TSweepResult& sweep) const;

 private:
  QString FProgram;
  TAdapter FAdapter;
  double FSampleSeconds;
  QString FVersion;
};
