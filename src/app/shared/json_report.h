#pragma once

#include <QJsonObject>
#include <QString>

#include "d3d9/d3d9_types.h"
#include "host_facts.h"
#include "sweep_result.h"

// A sweep's results as JSON, schema version 2: the program, the sweep's status, start and
// duration, its frame size, sample length and schedule, whether runs were checked, the
// adapter and its driver, the host; per test every run with its status, its rate, samples
// and candidate samples per second when measured, its check when checked and its error
// when it failed; the block scores and the total of what completed. Numbers are JSON
// numbers, whatever the locale.
class TJsonReport {
 public:
  // `program` is the front end that measured: "taluvic" or "taluvic-cli".
  TJsonReport(QString program, UINT adapterIndex, D3DADAPTER_IDENTIFIER9 adapter, THostFacts host,
              double sampleSeconds, QString version);

  QJsonObject ToJson(const TSweepResult& sweep) const;

 private:
  QString FProgram;
  UINT FAdapterIndex;
  D3DADAPTER_IDENTIFIER9 FAdapter;
  THostFacts FHost;
  double FSampleSeconds;
  QString FVersion;
};
