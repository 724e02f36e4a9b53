// SPDX-License-Identifier: Apache-2.0
#include "sweep_chart.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <array>
#include <cmath>
#include <map>

#include "limits_summary.h"
#include "result_intervals.h"
#include "score_rules.h"

namespace {

// Half the width of an error bar's caps, in radii.
constexpr double kCapWidth = 0.06;
// How far past its rate an error bar is kept on the chart, as a factor.
constexpr double kIntervalReach = 10.0;

// Says which runs RateChart marks with a star. It works by exclusion, so a status added to
// TRunStatus later is marked too unless it is named here.
bool EndedWithoutRate(TRunStatus status) {
  return status != TRunStatus::Measured && status != TRunStatus::NotRun &&
         status != TRunStatus::Running;
}

// A run's frame, in milliseconds: the device's phases and what the host's clock saw beyond
// them, summed over the passes timed after its samples; none when none was timed.
std::optional<std::array<double, 4>> FrameMilliseconds(const TRunResult& run) {
  // Phases past SamplesDone are left out, and so are samples that have no phases. The smaller
  // count also keeps the index inside Phases.
  const auto samples = std::min(run.Phases.size(), static_cast<size_t>(run.SamplesDone));
  TPhaseTimes sum;
  for (size_t k = 0; k < samples; ++k) {
    sum.Frames += run.Phases[k].Frames;
    sum.WallSeconds += run.Phases[k].WallSeconds;
    sum.UploadSeconds += run.Phases[k].UploadSeconds;
    sum.FilterSeconds += run.Phases[k].FilterSeconds;
    sum.ReadBackSeconds += run.Phases[k].ReadBackSeconds;
  }
  // Without frames the division below has no meaning. Callers draw an empty bar or say that
  // nothing was timed.
  if (sum.Frames == 0) {
    return std::nullopt;
  }
  // Turns summed seconds into milliseconds a frame: with 50 frames the factor is 20, so 0.1 s of
  // upload becomes 2 ms.
  const double perFrame = 1000.0 / sum.Frames;
  // A host's share the device's clock overran counts as none, as in the sweep's summary.
  return std::array<double, 4>{perFrame * sum.UploadSeconds, perFrame * sum.FilterSeconds,
                               perFrame * sum.ReadBackSeconds,
                               perFrame * std::max(0.0, sum.HostSeconds())};
}

// The phases in the order the stacked bars stack them, from the foot.
constexpr std::array<const char*, 4> kPhaseNames{"upload", "filter", "read-back", "host"};

// The chart is returned without a parent. Render hands it to a QChartView, which takes ownership.
QChart* NewChart(const std::string& title) {
  auto* chart = new QChart;
  chart->setTitle(QString::fromStdString(title));
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(2, 2, 2, 2));
  return chart;
}

}  // namespace

TSweepChart::TSweepChart(QWidget* parent)
    : QWidget(parent),
      Measure(new QComboBox),
      OwnScales(new QCheckBox("Each test its own scale")),
      FCharts(new QHBoxLayout) {
  // The order must match TMeasure, since Render, Scale and TestRange compare the current index
  // with its values. The items are added before the signals are connected, because the first item
  // changes the index and would already call Render.
  Measure->addItems(
      {"Frames per second", "Candidate samples per second", "Where a frame's time goes"});
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel("Show:"));
  bar->addWidget(Measure);
  bar->addWidget(OwnScales);
  bar->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addLayout(FCharts, 1);
  connect(Measure, &QComboBox::currentIndexChanged, this, &TSweepChart::Render);
  connect(OwnScales, &QCheckBox::toggled, this, &TSweepChart::Render);
}

// The sweep is kept because Render runs again whenever the measure or the scales change, and the
// tooltips read it on hover.
void TSweepChart::Show(std::optional<TSweepResult> sweep) {
  FSweep = std::move(sweep);
  Render();
}

std::vector<QChart*> TSweepChart::Charts() const {
  std::vector<QChart*> charts;
  charts.reserve(FCharts->count());
  for (int i = 0; i < FCharts->count(); ++i) {
    // The cast holds because Render puts nothing but chart views into FCharts. Another kind of
    // widget there would break it.
    charts.push_back(static_cast<QChartView*>(FCharts->itemAt(i)->widget())->chart());
  }
  return charts;
}

void TSweepChart::Render() {
  // A layout item does not own its widget, so both are deleted, the widget first because it is
  // reached through the item. The chart, its series and their connections go with the view.
  while (QLayoutItem* item = FCharts->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (!FSweep) {
    return;
  }
  const int32_t tests = FSweep->Plan.TestCount();
  std::vector<TRange> ranges;
  TRange shared;
  // The ranges of all tests are gathered before a chart is drawn, as the shared scale depends on
  // every one. Tests spanning 20 to 90 and 3 to 400 share 3 to 400. A test without rates still has
  // the starting range, infinity to 0, and so leaves the shared one as it was.
  for (int32_t p = 0; p < tests; ++p) {
    ranges.push_back(TestRange(p));
    shared.Low = std::min(shared.Low, ranges.back().Low);
    shared.High = std::max(shared.High, ranges.back().High);
  }
  for (int32_t p = 0; p < tests; ++p) {
    const TRange range = OwnScales->isChecked() ? ranges[p] : shared;
    auto* view = new QChartView(Measure->currentIndex() == kPhases ? PhaseChart(p, range)
                                                                   : RateChart(p, range));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(240, 200);
    FCharts->addWidget(view);
  }
}

// The factor depends on r and t, so a rate and its interval must be scaled with the same key, here
// as in RateChart.
double TSweepChart::Scale(const TRunKey& key) const {
  return Measure->currentIndex() == kCandidates
             ? CandidateSamplesPerFrame(FSweep->FrameWidth, FSweep->FrameHeight, key.Radius,
                                        key.Temporal)
             : 1.0;
}

// Gives the range in the units of the measure shown. For phases only High is set, to the tallest
// stack, as those bars start from 0. If nothing was measured or timed High stays 0, which both
// chart methods replace with a range they can draw.
TSweepChart::TRange TSweepChart::TestRange(int32_t testPos) const {
  TRange range;
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
      const TRunKey key{testPos, t, r};
      const TRunResult& run = FSweep->Run(key);
      if (Measure->currentIndex() == kPhases) {
        if (const auto frame = FrameMilliseconds(run)) {
          range.High = std::max(range.High, (*frame)[0] + (*frame)[1] + (*frame)[2] + (*frame)[3]);
        }
      } else if (run.Status == TRunStatus::Measured) {
        // An interval of a busy machine may span decades: it runs off the chart past one
        // decade beyond its rate, so that the rates stay readable.
        const TInterval interval =
            RunRateInterval(*FSweep, key).value_or(TInterval{run.Rate, run.Rate});
        // With a rate of 50 and an interval of 2 to 900, the range takes in 5 to 500.
        const double low = std::max(interval.Low, run.Rate / kIntervalReach);
        const double high = std::min(interval.High, run.Rate * kIntervalReach);
        // Taking the rate itself into account keeps its point on the chart even if the interval
        // does not contain it.
        range.Low = std::min(range.Low, Scale(key) * std::min(low, run.Rate));
        range.High = std::max(range.High, Scale(key) * std::max(high, run.Rate));
      }
    }
  }
  return range;
}

// Builds the series first, then the axes, and adds the series last: the stars can only be placed
// once the bottom of the scale is known.
QChart* TSweepChart::RateChart(int32_t testPos, TRange range) const {
  const TSweepResult& sweep = *FSweep;
  QChart* chart = NewChart(sweep.Plan.Test(testPos).Name);

  std::vector<QLineSeries*> lines;
  std::vector<std::vector<QLineSeries*>> bars;  // by t
  std::map<TRunStatus, QScatterSeries*> unmeasured;
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    auto* line = new QLineSeries;
    line->setName(QString("t=%1").arg(t));
    line->setPointsVisible(true);
    lines.push_back(line);
    bars.emplace_back();
    for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
      const TRunKey key{testPos, t, r};
      const TRunResult& run = sweep.Run(key);
      if (run.Status == TRunStatus::Measured) {
        // Only measured runs become points, so the line passes straight over a radius without a
        // rate.
        line->append(r, Scale(key) * run.Rate);
        if (const std::optional<TInterval> interval = RunRateInterval(sweep, key)) {
          const double low = Scale(key) * interval->Low;
          const double high = Scale(key) * interval->High;
          // One unbroken line draws the whole error bar: the lower cap, back to the middle, up the
          // stem, then the upper cap. At r=3 the caps reach from 2.94 to 3.06.
          auto* bar = new QLineSeries;
          bar->setName("interval");
          bar->append({{r - kCapWidth, low},
                       {r + kCapWidth, low},
                       {double(r), low},
                       {double(r), high},
                       {r - kCapWidth, high},
                       {r + kCapWidth, high}});
          bars.back().push_back(bar);
        }
      } else if (EndedWithoutRate(run.Status)) {
        // A reference into the map: a status met for the first time gets a null entry, and the
        // series made below is stored through it. Each status thus has one series and one legend
        // entry.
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
  if (range.High == 0.0) {
    // Without a measured rate Low is still infinity, which has no usable logarithm. This range
    // gives an axis from 1 to 10.
    range = {1.0, 1.0};
  }
  // A range of 3 to 400 gives an axis from 1 to 1000. The top is at least one decade above the
  // bottom, so a range of just 10 gives 10 to 100 instead of an axis without height.
  const double bottom = std::pow(10.0, std::floor(std::log10(range.Low)));
  const double top =
      std::pow(10.0, std::max(std::ceil(std::log10(range.High)), std::log10(bottom) + 1));

  auto* x = new QValueAxis;
  // Half a radius of room on either side keeps the outermost points and caps off the edges.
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
  // A series can be attached only to axes of the chart it belongs to, so the axes are added above
  // and the series is added before it is attached.
  const auto add = [&](QXYSeries* series) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  };
  // The lines first, so that each takes a colour of its own from the theme.
  for (QLineSeries* line : lines) {
    add(line);
  }
  for (size_t t = 0; t < lines.size(); ++t) {
    for (QLineSeries* bar : bars[t]) {
      add(bar);
      // Set after the bar was added, since the theme gives a series its colour at that moment. The
      // legend marker also exists only from then on; it is hidden so that the legend lists the
      // lines and not their bars.
      bar->setColor(lines[t]->color());
      chart->legend()->markers(bar).front()->setVisible(false);
    }
  }
  for (const auto& [status, marks] : unmeasured) {
    QList<QPointF> points = marks->points();
    // The zero given while collecting has no place on a logarithmic axis, so each star moves to
    // the bottom of the scale.
    for (QPointF& point : points) {
      point.setY(bottom);
    }
    marks->replace(points);
    add(marks);
  }
  return chart;
}

QChart* TSweepChart::PhaseChart(int32_t testPos, TRange range) {
  const TSweepResult& sweep = *FSweep;
  QChart* chart = NewChart(sweep.Plan.Test(testPos).Name);
  auto* series = new QStackedBarSeries;
  std::array<QBarSet*, kPhaseNames.size()> sets{};
  // The sets follow kPhaseNames, whose order is also that of FrameMilliseconds' array, so one
  // index k serves for both.
  for (size_t k = 0; k < sets.size(); ++k) {
    sets[k] = new QBarSet(kPhaseNames[k]);
    series->append(sets[k]);
  }
  // The bars stand at 0, 1, 2, ... in the runs' order; the axis names each t's block of them.
  auto* x = new QCategoryAxis;
  // Bars are centred on whole numbers, so the axis starts half a bar before the first. Each
  // category is given by its upper end: with four radii to a block, t=0 would end at 3.5 and t=1
  // at 7.5.
  x->setStartValue(-0.5);
  x->setRange(-0.5, kRunsPerTest - 0.5);
  x->setTitleText(QString("r = %1 to %2 in each t").arg(kMinRadius).arg(kMaxRadius));
  for (int32_t t = 0; t <= kMaxTemporal; ++t) {
    x->append(QString("t=%1").arg(t), (t + 1) * kRadiiPerBlock - 0.5);
    for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
      // A run without phases (none timed, or a result before they were kept) is an empty bar.
      const auto frame = FrameMilliseconds(sweep.Run({testPos, t, r}));
      for (size_t k = 0; k < sets.size(); ++k) {
        // The zeros hold the run's place. Leaving it out would shift the later bars under the
        // wrong t and give their tooltips the wrong run.
        sets[k]->append(frame ? (*frame)[k] : 0.0);
      }
    }
  }
  // The signal gives the bar's position within this test. The runs of the tests before it are
  // added to get the index in the whole sweep.
  connect(series, &QStackedBarSeries::hovered, this, [this, testPos](bool entered, int run) {
    if (entered) {
      QToolTip::showText(QCursor::pos(), PhaseWords(testPos * kRunsPerTest + run));
    } else {
      QToolTip::hideText();
    }
  });
  chart->addSeries(series);
  auto* y = new QValueAxis;
  // With no phases timed, 0 to 1 keeps the axis from being empty. The rounding to nice numbers
  // must follow the range it adjusts.
  y->setRange(0.0, range.High > 0.0 ? range.High : 1.0);
  y->applyNiceNumbers();
  y->setLabelFormat("%g");
  y->setTitleText("milliseconds per frame");
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  return chart;
}

// `runIndex` counts over the whole sweep and must mean the same run in Plan and in Runs. The text
// reads like "t=1 r=2: upload 0.10 ms, filter 1.25 ms, ... a frame", followed by the limit shares
// if there are any.
QString TSweepChart::PhaseWords(int32_t runIndex) const {
  const TRunKey key = FSweep->Plan.Run(runIndex);
  const QString run = QString("t=%1 r=%2: ").arg(key.Temporal).arg(key.Radius);
  const auto frame = FrameMilliseconds(FSweep->Runs[runIndex]);
  if (!frame) {
    return run + "no phases timed";
  }
  QStringList phases;
  for (size_t k = 0; k < kPhaseNames.size(); ++k) {
    phases << QString("%1 %2 ms").arg(kPhaseNames[k]).arg((*frame)[k], 0, 'f', 2);
  }
  QString words = run + phases.join(", ") + " a frame";
  if (const auto shares = RunLimitShares(*FSweep, runIndex)) {
    words += "; " + QString::fromStdString(LimitSharesText(*shares));
  }
  return words;
}
