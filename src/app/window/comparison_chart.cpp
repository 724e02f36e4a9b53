// SPDX-License-Identifier: Apache-2.0
#include "comparison_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QCursor>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QToolTip>
#include <cmath>
#include <map>

#include "comparison_table.h"
#include "report_format.h"

namespace {

// Rows are 1 apart on the vertical axis, from 0 at the top downwards; a gap of one row
// between tests and before the mean.
// Taller than a label of the row axis, which is cut short otherwise.
constexpr int kRowHeight = 20;
constexpr int kLabelPixels = 11;
constexpr int kMarkSize = 9;
// Intervals reach out to at most this ratio either way on the axis, so that the wide ones of
// a busy machine leave the others readable; a ratio itself is always on it.
constexpr double kIntervalReach = 16.0;

// These colours mark the verdicts on the points and their interval bars; a ratio without a verdict
// is black instead.
const QColor kSlower(200, 30, 30);
const QColor kFaster(20, 140, 40);
const QColor kWithinNoise(110, 110, 110);

struct TMarkStyle {
  const char* Name;
  QColor Colour;
};

// The name serves as legend text, as the key of the series in `Show` and as the suffix of a slower
// or faster row's label. WithinNoise leaves the switch and takes the final return.
TMarkStyle Style(const std::optional<TOutcome>& outcome) {
  if (!outcome) {
    return {"no samples", Qt::black};
  }
  switch (*outcome) {
    case TOutcome::Slower:
      return {"slower", kSlower};
    case TOutcome::Faster:
      return {"faster", kFaster};
    case TOutcome::WithinNoise:
      break;
  }
  return {"within noise", kWithinNoise};
}

QString IntervalWords(const TInterval& interval) {
  return QString::fromStdString(" (interval " + FixedNumber(interval.Low, 3) + "-" +
                                FixedNumber(interval.High, 3) + ")");
}

}  // namespace

TComparisonChart::TComparisonChart(QWidget* parent) : QChartView(parent) {
  setRenderHint(QPainter::Antialiasing);
  Show(std::nullopt);
}

QString TComparisonChart::Words(double y) const {
  const auto row = static_cast<qsizetype>(std::lround(-y));
  return row >= 0 && row < FWords.size() ? FWords[row] : QString();
}

// Builds a whole new chart and swaps it in at the end. `labels` and `FWords` must grow together,
// one entry per row with gaps included, or tooltips would belong to the wrong rows.
void TComparisonChart::Show(const std::optional<TComparison>& comparison) {
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignTop);
  chart->setMargins(QMargins(2, 2, 2, 2));
  FWords.clear();
  // `setChart` hands the previous chart back to the caller, so it is deleted here, after the view
  // has let go of it.
  const auto replace = [&] {
    QChart* old = this->chart();
    setChart(chart);
    delete old;
  };
  // An empty chart still replaces the old one, and the minimum height is dropped so that the rows
  // of an earlier comparison don't keep the view tall.
  if (!comparison || !comparison->GeometricMean) {
    setMinimumHeight(0);
    replace();
    return;
  }
  const double tolerance = comparison->TolerancePercent / 100.0;
  const TVerdictRules rules;

  auto* x = new QLogValueAxis;
  // With base 2 a halved and a doubled rate lie equally far from 1.
  x->setBase(2);
  x->setLabelFormat("%.3g");
  x->setTitleText("ratio to the baseline's rate");
  auto* y = new QCategoryAxis;
  // Puts each label at its row's value; by default it would be centred between two category
  // limits.
  y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  QFont labelFont = y->labelsFont();
  labelFont.setPixelSize(kLabelPixels);
  y->setLabelsFont(labelFont);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);

  // One series per name, so the legend has one entry for each verdict however many rows share it.
  std::map<QString, QScatterSeries*> marks;
  // Starting from the tolerance keeps the shaded strip on the axis even when the ratios are all
  // close to 1: 5% gives ln(1/0.95), about 0.051.
  double reach = std::log(1.0 / (1.0 - tolerance));  // the farthest from 1, as a logarithm
  QStringList labels;                                // by row
  bool noiseShown = false;
  // A series can be attached to the axes, and has a legend marker to hide, only once it is in the
  // chart.
  const auto add = [&](QAbstractSeries* series, bool inLegend) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->markers(series).front()->setVisible(inLegend);
  };
  const auto line = [&](const QString& name, double from, double to, double row, QPen pen) {
    auto* segment = new QLineSeries;
    segment->setName(name);
    segment->append({{from, row}, {to, row}});
    segment->setPen(pen);
    // Each end counts by its distance from 1, up to ln 16, about 2.77. An interval from 0.01 to
    // 1.2 has distances 4.61 and 0.18, so it widens the reach to 2.77 and runs off the axis on the
    // left.
    reach = std::max({reach, std::min(std::abs(std::log(from)), std::log(kIntervalReach)),
                      std::min(std::abs(std::log(to)), std::log(kIntervalReach))});
    return segment;
  };
  const auto drawRow =
      [&](const QString& label, double ratio, const std::optional<TInterval>& interval,
          const std::optional<double>& band, const std::optional<TOutcome>& outcome,
          const QString& words, bool mean) {
        // The next free row is the number of labels so far, so this must be read before the label
        // is added.
        const double row = -static_cast<double>(labels.size());
        const TMarkStyle style = Style(outcome);
        const QString word =
            outcome && *outcome != TOutcome::WithinNoise ? "  " + QString(style.Name) : QString();
        labels << label + word;
        FWords << label + ": " + QString::fromStdString(FixedNumber(ratio, 3)) +
                      (interval ? IntervalWords(*interval) : QString()) + ", " + words;
        if (band) {
          QPen pen(QColor(90, 140, 220, 70), kRowHeight * 0.6);
          // The pen is 12 pixels wide; the default square cap would lengthen the band by 6 pixels
          // at each end and overstate the noise.
          pen.setCapStyle(Qt::FlatCap);
          // The band is symmetric on the logarithmic axis: 1.25 is drawn from 0.8 to 1.25. Only
          // the first band gets a legend entry.
          add(line("noise band", 1.0 / *band, *band, row, pen), !noiseShown);
          noiseShown = true;
        }
        if (interval) {
          add(line("interval", interval->Low, interval->High, row, QPen(style.Colour, 2)), false);
        }
        // A reference into the map: a name met for the first time yields null, and the assignment
        // below stores the new series under it.
        QScatterSeries*& series = marks[mean ? "geometric mean" : style.Name];
        if (!series) {
          series = new QScatterSeries;
          series->setName(mean ? "geometric mean" : style.Name);
          series->setColor(mean ? style.Colour.darker() : style.Colour);
          series->setMarkerShape(mean ? QScatterSeries::MarkerShapeRotatedRectangle
                                      : QScatterSeries::MarkerShapeCircle);
          series->setMarkerSize(mean ? kMarkSize * 1.5 : kMarkSize);
          connect(series, &QScatterSeries::hovered, this, [this](const QPointF& point, bool state) {
            if (state) {
              QToolTip::showText(QCursor::pos(), Words(point.y()));
            } else {
              QToolTip::hideText();
            }
          });
        }
        series->append(ratio, row);
        reach = std::max(reach, std::abs(std::log(ratio)));
      };

  std::string test;
  for (const TRunComparison& run : comparison->Runs) {
    if (!run.Ratio) {
      continue;
    }
    // Compares with the last row drawn, so runs of one test must be adjacent in `Runs` to form one
    // group.
    if (!labels.isEmpty() && run.Test != test) {
      labels << QString();  // a gap between tests
      FWords << QString();
    }
    test = run.Test;
    // A verdict on the filter's device time alone is drawn with that ratio and its interval.
    const TRunVerdict* verdict = run.Shown();
    drawRow(QString("%1  t=%2 r=%3").arg(QString::fromStdString(run.Test)).arg(run.T).arg(run.R),
            verdict ? verdict->Ratio : *run.Ratio,
            verdict ? std::optional(verdict->RatioInterval) : std::nullopt,
            verdict ? std::optional(NoiseBand(verdict->Noise, rules.NoiseWidths)) : std::nullopt,
            verdict ? std::optional(verdict->Outcome) : std::nullopt,
            QString::fromStdString(RunVerdictCell(run)), false);
  }
  labels << QString();
  FWords << QString();
  const std::optional<TSweepVerdict>& sweep = comparison->Sweep;
  drawRow("geometric mean", *comparison->GeometricMean,
          sweep ? std::optional(sweep->Interval) : std::nullopt,
          sweep ? std::optional(NoiseBand(sweep->Noise, rules.SweepNoiseWidths)) : std::nullopt,
          sweep ? std::optional(sweep->Outcome) : std::nullopt,
          QString::fromStdString(sweep ? SweepVerdictText(*sweep) : "no samples: the ratios alone"),
          true);
  // Added after the bands and bars, so that the points are drawn over them.
  for (const auto& [name, series] : marks) {
    add(series, true);
  }

  // The tolerance across every row: a change inside it is never reported.
  const double top = 0.5;
  // Half a row is left beyond the first and last rows: ten rows lie at 0 to -9, and the axis runs
  // from 0.5 to -9.5.
  const double bottom = 0.5 - labels.size();
  auto* upper = new QLineSeries;
  auto* lower = new QLineSeries;
  upper->append({{1.0 - tolerance, top}, {1.0 / (1.0 - tolerance), top}});
  lower->append({{1.0 - tolerance, bottom}, {1.0 / (1.0 - tolerance), bottom}});
  auto* shade = new QAreaSeries(upper, lower);
  shade->setName(QString("tolerance %1%").arg(comparison->TolerancePercent));
  shade->setColor(QColor(0, 0, 0, 25));
  shade->setBorderColor(Qt::transparent);
  chart->addSeries(shade);
  shade->attachAxis(x);
  shade->attachAxis(y);

  // Row labels bottom up, as the axis wants its values rising.
  y->setRange(bottom, top);
  y->setStartValue(bottom);
  for (qsizetype k = labels.size() - 1; k >= 0; --k) {
    if (!labels[k].isEmpty()) {
      y->append(labels[k], -static_cast<double>(k));
    }
  }
  // A margin of 15% on the logarithmic scale, with 1 in the middle: a farthest ratio of 2 gives an
  // axis from about 0.45 to 2.22.
  const double edge = std::exp(reach * 1.15);
  x->setRange(1.0 / edge, edge);
  setMinimumHeight(kRowHeight * static_cast<int>(labels.size()) + 120);
  replace();
}
