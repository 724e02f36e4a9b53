// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>
#include <cmath>
#include <optional>
#include <vector>

#include "sweep_result.h"

class QChart;
class QCheckBox;
class QComboBox;
class QHBoxLayout;

// A sweep as charts, one per test: each run's rate against its spatial radius r, a line
// per temporal radius t, on a logarithmic scale, with the rate's interval as an error bar.
// The tests share one scale unless each is asked for its own. A run that ended without a
// rate (failed, stopped, wrong output, ...) is marked at the foot of its chart, in a series
// named by its status. Or, for each run, where a frame's time went: its phases on the
// device and the host's share as a stacked bar, told in words in its tooltip. Renders a sweep under
// way, ended or stored alike.
class TSweepChart : public QWidget {
 public:
  // What Measure shows, by index.
  enum TMeasure { kFrames, kCandidates, kPhases };

  explicit TSweepChart(QWidget* parent = nullptr);

  // Renders `sweep` anew, or nothing.
  void Show(std::optional<TSweepResult> sweep);

  QComboBox* Measure;
  QCheckBox* OwnScales;  // each test on a scale of its own
  std::vector<QChart*> Charts() const;

 private:
  struct TRange {
    double Low = INFINITY;
    double High = 0.0;
  };

  void Render();
  // The factor from a run's frame rate to the measure shown.
  double Scale(const TRunKey& key) const;
  // What the test's chart must show: its rates and their intervals, or its frames' times.
  TRange TestRange(int32_t testPos) const;
  QChart* RateChart(int32_t testPos, TRange range) const;
  QChart* PhaseChart(int32_t testPos, TRange range);
  // A run's bar in words, its tooltip: its phases in milliseconds a frame.
  QString PhaseWords(int32_t runIndex) const;

  std::optional<TSweepResult> FSweep;
  QHBoxLayout* FCharts;
};
