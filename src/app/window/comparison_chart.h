// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QChartView>
#include <QStringList>
#include <optional>

#include "comparison.h"

// A comparison drawn: a row per run measured in both sweeps, grouped by test, its ratio a
// point and its interval a bar on a logarithmic axis around 1, coloured and named by its
// verdict (slower, faster, within noise, or no samples for a ratio alone); behind them the
// tolerance shaded across every row and each run's noise band on its own row. The geometric
// mean and its interval at the foot. A point's tooltip is its run's verdict in words.
class TComparisonChart : public QChartView {
 public:
  explicit TComparisonChart(QWidget* parent = nullptr);

  // Draws `comparison` anew, or nothing.
  void Show(const std::optional<TComparison>& comparison);

  // The tooltip of the row at `y` on the chart's vertical axis; empty off the rows.
  QString Words(double y) const;

 private:
  QStringList FWords;  // by row, from the top
};
