// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "sweep_result.h"

class QChart;
class QComboBox;
class QHBoxLayout;

// A sweep as charts, one per test: each run's rate against its spatial radius r, a line
// per temporal radius t, on a logarithmic scale. A run that ended without a rate (failed,
// stopped, wrong output, ...) is marked at the foot of its chart, in a series named by
// its status. Renders a sweep under way, ended or stored alike.
class TSweepChart : public QWidget {
 public:
  explicit TSweepChart(QWidget* parent = nullptr);

  // Renders `sweep` anew, or nothing.
  void Show(std::optional<TSweepResult> sweep);

  QComboBox* Measure;  // frames per second, or candidate samples per second
  std::vector<QChart*> Charts() const;

 private:
  void Render();
  QChart* TestChart(int32_t testPos) const;

  std::optional<TSweepResult> FSweep;
  QHBoxLayout* FCharts;
};
