// SPDX-License-Identifier: Apache-2.0
// The sweep's charts drawn from a stored sweep: error bars, scales and phases.
#include "sweep_chart.h"

#include <gtest/gtest.h>

#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QLogValueAxis>
#include <QStackedBarSeries>
#include <QXYSeries>
#include <algorithm>

#include "result_intervals.h"
#include "score_rules.h"

namespace {

// Two tests on 16x8 frames: every run measured, the second test 1000 times as fast, its
// samples spread apart so that its intervals are wide; every run's phases timed, upload
// 1 ms, filter 6 ms, read-back 2 ms and 1 ms on the host a frame, except the first run's.
TSweepResult TwoTests() {
  TSweepResult sweep(TSweepPlan({0, 1}), 16, 8);
  for (int32_t k = 0; k < sweep.Plan.RunCount(); ++k) {
    TRunResult& run = sweep.Runs[k];
    const double rate = (sweep.Plan.Run(k).TestPos == 0 ? 10.0 : 10'000.0) + k;
    const double spread = sweep.Plan.Run(k).TestPos == 0 ? 0.01 : 0.2;
    for (int32_t s = 0; s < kSamplesPerRun; ++s) {
      run.Samples[s] = {static_cast<int32_t>(rate * (1.0 - spread * s)), 1.0};
    }
    run.Status = TRunStatus::Measured;
    run.Rate = run.Samples[0].Rate();
    run.SamplesDone = kSamplesPerRun;
    run.Calibration = TCalibration{1e9, 2, 0.03};
    if (k > 0) {
      run.Phases.assign(kSamplesPerRun, {10, 0.1, 0.01, 0.06, 0.02});
    }
  }
  sweep.Status = TSweepStatus::Complete;
  return sweep;
}

// A chart's series named `name`.
std::vector<QXYSeries*> Named(QChart* chart, const QString& name) {
  std::vector<QXYSeries*> found;
  for (QAbstractSeries* series : chart->series()) {
    if (series->name() == name) {
      found.push_back(static_cast<QXYSeries*>(series));
    }
  }
  return found;
}

std::pair<double, double> YRange(QChart* chart) {
  const auto* y = static_cast<QLogValueAxis*>(chart->axes(Qt::Vertical).front());
  return {y->min(), y->max()};
}

TEST(SweepChart, EachRatesErrorBarEndsAtItsInterval) {
  const TSweepResult sweep = TwoTests();
  TSweepChart chart;
  chart.Show(sweep);
  for (const int measure : {TSweepChart::kFrames, TSweepChart::kCandidates}) {
    SCOPED_TRACE(measure);
    chart.Measure->setCurrentIndex(measure);
    ASSERT_EQ(chart.Charts().size(), 2u);
    for (int32_t p = 0; p < 2; ++p) {
      const std::vector<QXYSeries*> bars = Named(chart.Charts()[p], "interval");
      ASSERT_EQ(bars.size(), static_cast<size_t>(kRunsPerTest));
      for (int32_t k = 0; k < kRunsPerTest; ++k) {
        const TRunKey key = sweep.Plan.Run(p * kRunsPerTest + k);
        const TInterval interval = RunRateInterval(sweep, key).value();
        const double scale = measure == TSweepChart::kCandidates
                                 ? CandidateSamplesPerFrame(16, 8, key.Radius, key.Temporal)
                                 : 1.0;
        // Bars are drawn t by t, r by r, as the runs are measured.
        const QList<QPointF> points = bars[k]->points();
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
        EXPECT_DOUBLE_EQ(low->y(), scale * interval.Low);
        EXPECT_DOUBLE_EQ(high->y(), scale * interval.High);
        EXPECT_TRUE(points.contains(QPointF(key.Radius, low->y())));
        EXPECT_TRUE(points.contains(QPointF(key.Radius, high->y())));
        EXPECT_LT(interval.Low, sweep.Run(key).Rate);
        EXPECT_GT(interval.High, sweep.Run(key).Rate);
        const auto [bottom, top] = YRange(chart.Charts()[p]);
        EXPECT_LE(bottom, low->y());
        EXPECT_GE(top, high->y());
      }
    }
  }
}

TEST(SweepChart, TheTestsShareOneScaleUnlessEachHasItsOwn) {
  TSweepChart chart;
  chart.Show(TwoTests());
  EXPECT_EQ(YRange(chart.Charts()[0]), YRange(chart.Charts()[1]));
  EXPECT_EQ(YRange(chart.Charts()[0]), std::make_pair(1.0, 100'000.0));
  chart.OwnScales->setChecked(true);
  EXPECT_EQ(YRange(chart.Charts()[0]), std::make_pair(1.0, 100.0));
  EXPECT_EQ(YRange(chart.Charts()[1]), std::make_pair(1000.0, 100'000.0));
}

// A run's bar stacks its frame's phases, the host's share on top; a run without phases is
// an empty bar.
TEST(SweepChart, EachRunsPhasesStackToItsFramesTime) {
  TSweepChart chart;
  chart.Show(TwoTests());
  chart.Measure->setCurrentIndex(TSweepChart::kPhases);
  ASSERT_EQ(chart.Charts().size(), 2u);
  const auto* bars = static_cast<QStackedBarSeries*>(chart.Charts()[0]->series().front());
  const QList<QBarSet*> sets = bars->barSets();
  ASSERT_EQ(sets.size(), 4);
  const struct {
    QString Phase;
    double Milliseconds;
  } phases[] = {{"upload", 1.0}, {"filter", 6.0}, {"read-back", 2.0}, {"host", 1.0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(sets[k]->label(), phases[k].Phase);
    ASSERT_EQ(sets[k]->count(), kRunsPerTest);
    EXPECT_EQ(sets[k]->at(0), 0.0);
    for (int run = 1; run < kRunsPerTest; ++run) {
      EXPECT_NEAR(sets[k]->at(run), phases[k].Milliseconds, 1e-9) << run;
    }
  }
}

}  // namespace
