// SPDX-License-Identifier: Apache-2.0
#include "sweep_chart.h"

#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>
#include <map>

namespace {

// Draws the held sweep as one chart view per test of its plan. Show replaces the sweep and a
// change of Measure keeps it, but both go through Render, which discards the old views and builds
// new ones with TestChart. TestChart first sorts the runs into line points and marks while
// tracking the lowest and highest value, then derives the axes from these and attaches the series.
constexpr int kCandidates = 1;  // index in Measure

// NotRun and Running are excluded, so runs still to come or under way leave no mark on the chart.
bool EndedWithoutRate(TRunStatus status) {
  return status != TRunStatus::Measured && status != TRunStatus::NotRun &&
         status != TRunStatus::Running;
}

}  // namespace

TSweepChart::TSweepChart(QWidget* parent)
    : QWidget(parent), Measure(new QComboBox), FCharts(new QHBoxLayout) {
  // The order matters: the second entry must stay at index kCandidates.
  Measure->addItems({"Frames per second", "Candidate samples per second"});
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel("Show:"));
  bar->addWidget(Measure);
  bar->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addLayout(FCharts, 1);
  connect(Measure, &QComboBox::currentIndexChanged, this, &TSweepChart::Render);
}

void TSweepChart::Show(std::optional<TSweepResult> sweep) {
  FSweep = std::move(sweep);
  Render();
}

std::vector<QChart*> TSweepChart::Charts() const {
  std::vector<QChart*> charts;
  charts.reserve(FCharts->count());
  for (int i = 0; i < FCharts->count(); ++i) {
    // The cast holds because Render puts nothing but QChartViews into FCharts.
    charts.push_back(static_cast<QChartView*>(FCharts->itemAt(i)->widget())->chart());
  }
  return charts;
}

void TSweepChart::Render() {
  // takeAt only detaches the item, and deleting a layout item does not delete its widget, so both
  // are deleted here.
  while (QLayoutItem* item = FCharts->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (!FSweep) {
    return;
  }
  for (int32_t p = 0; p < FSweep->Plan.TestCount(); ++p) {
    auto* view = new QChartView(TestChart(p));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(240, 200);
    FCharts->addWidget(view);
  }
}

QChart* TSweepChart::TestChart(int32_t testPos) const {
  const TSweepResult& sweep = *FSweep;
  auto* chart = new QChart;
  chart->setTitle(QString::fromStdString(sweep.Plan.Test(testPos).Name));
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(2, 2, 2, 2));

  std::vector<QLineSeries*> lines;
  // One series per status, shared by all temporal radii, so each status has a single legend entry.
  std::map<TRunStatus, QScatterSeries*> unmeasured;
  double low = INFINITY;
  double high = 0.0;
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    auto* line = new QLineSeries;
    line->setName(QString("t=%1").arg(t));
    line->setPointsVisible(true);
    lines.push_back(line);
    for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
      const TRunKey key{testPos, t, r};
      const TRunResult& run = sweep.Run(key);
      if (run.Status == TRunStatus::Measured) {
        const double value =
            Measure->currentIndex() == kCandidates ? sweep.CandidatesPerSecond(key) : run.Rate;
        line->append(r, value);
        low = std::min(low, value);
        high = std::max(high, value);
      } else if (EndedWithoutRate(run.Status)) {
        // A reference to the map's slot, so the series created below is stored there and found
        // again by the next run with this status.
        QScatterSeries*& marks = unmeasured[run.Status];
        if (!marks) {
          marks = new QScatterSeries;
          marks->setName(RunStatusName(run.Status));
          marks->setMarkerShape(QScatterSeries::MarkerShapeStar);
          marks->setMarkerSize(16);
          marks->setColor(run.Status == TRunStatus::Stopped ? Qt::darkGray : Qt::red);
        }
        marks->append(r, 0.0);  // placed at the foot below, once the scale is known
      }
    }
  }
  // Whole decades, so the logarithmic axis labels stay round.
  if (high == 0.0) {
    // With no rate above zero, low may still be infinite; 1.0 for both gives an axis from 1 to 10.
    low = high = 1.0;
  }
  // Rates from 35 to 420 give an axis from 10 to 1000.
  const double bottom = std::pow(10.0, std::floor(std::log10(low)));
  // At least one decade is kept: if every rate is 100, floor and ceiling are both 2, and the top
  // becomes 1000 instead of equalling the bottom.
  const double top = std::pow(10.0, std::max(std::ceil(std::log10(high)), std::log10(bottom) + 1));

  auto* x = new QValueAxis;
  // Half a step on either side keeps the points of the smallest and largest radius off the chart's
  // edges.
  x->setRange(kMinRadius - 0.5, kMaxRadius + 0.5);
  x->setTickAnchor(kMinRadius);
  x->setTickInterval(1);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setLabelFormat("%d");
  x->setTitleText("spatial radius r");
  auto* y = new QLogValueAxis;
  y->setBase(10);
  y->setRange(bottom, top);
  y->setLabelFormat("%g");
  y->setTitleText(Measure->currentText().toLower());
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // The series must be in the chart before it can attach to the chart's axes.
  const auto add = [&](QXYSeries* series) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  };
  for (QLineSeries* line : lines) {
    add(line);
  }
  for (const auto& [status, marks] : unmeasured) {
    QList<QPointF> points = marks->points();
    for (QPointF& point : points) {
      // A logarithmic axis has no place for the 0.0 stored earlier, so the marks move to its
      // lowest value.
      point.setY(bottom);
    }
    marks->replace(points);
    add(marks);
  }
  return chart;
}
