// SPDX-License-Identifier: Apache-2.0
#include "paired_comparison.h"

#include <algorithm>
#include <cmath>

#include "paired_ratio.h"

TComparison ComparePaired(const TSweepResult& baseline, const TSweepResult& current,
                          std::span<const TBlockPairs> pairs, double tolerancePercent) {
  // The rows, rates, totals and phases as every comparison has them; the verdicts are the
  // pairs' host times alone, the filter's device time not being timed frame by frame.
  TComparison comparison = Compare(baseline, current, tolerancePercent);
  comparison.SlowerCount = 0;
  comparison.RatioCount = 0;
  comparison.GeometricMean.reset();
  comparison.Sweep.reset();
  comparison.History = {};
  comparison.OverMachineHistorySweeps = 0;
  comparison.FilterSweep.reset();
  comparison.FilterHistorySweeps = 0;
  const double tolerance = tolerancePercent / 100.0;
  std::vector<TPairedTimes> judged;
  std::vector<size_t> judgedRows;
  size_t row = 0;
  for (int32_t p = 0; p < current.Plan.TestCount(); ++p) {
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r, ++row) {
        TRunComparison& run = comparison.Runs[row];
        run.Ratio.reset();
        run.Verdict.reset();
        run.FilterRatio.reset();
        run.FilterVerdict.reset();
        run.Basis = TVerdictBasis::Rate;
        const TBlockPairs& times = pairs[static_cast<size_t>(current.Plan.Index({p, t, r}))];
        if (run.BaselineFps && run.Fps && !times.BaselineSeconds.empty() &&
            times.BaselineSeconds.size() == times.CurrentSeconds.size()) {
          judged.push_back({times.BaselineSeconds, times.CurrentSeconds});
          judgedRows.push_back(row);
        }
      }
    }
  }
  // Every run is judged, so a run is slower (or faster) only at the significance of one
  // comparison shared among them all: a sweep is not found slower by the chance of one of
  // its runs. The interval shown is the run's 95% one all the same.
  const TVerdictRules rules;
  TBootstrapSettings judging;
  judging.Level =
      1.0 - 2.0 * rules.Significance / static_cast<double>(std::max<size_t>(1, judged.size()));
  std::vector<TPairedRatio> ratios;
  std::vector<TPairedRatio> strict;
  std::vector<double> values;
  for (const TPairedTimes& times : judged) {
    ratios.push_back(PairedRatio(times));
    strict.push_back(PairedRatio(times, judging));
    values.push_back(ratios.back().Ratio);
  }
  // What parts the sides from run to run is noise the pairs of one run cannot show: a run
  // must stand out of it by the widths of every comparison's rule, and the mean by those of
  // the sweep's.
  const double spread = RunSpread(values);
  const double runThreshold = std::max(tolerance, 1.0 - std::exp(-rules.NoiseWidths * spread));
  for (size_t k = 0; k < judged.size(); ++k) {
    TRunComparison& run = comparison.Runs[judgedRows[k]];
    TRunVerdict verdict;
    verdict.Ratio = ratios[k].Ratio;
    verdict.RatioInterval = ratios[k].Interval;
    verdict.Outcome = PairedOutcome(strict[k], runThreshold);
    verdict.Detectable = PairedDetectable(strict[k], runThreshold);
    run.Ratio = ratios[k].Ratio;
    run.Verdict = verdict;
    comparison.SlowerCount += verdict.Outcome == TOutcome::Slower ? 1 : 0;
    comparison.PairCount += static_cast<int32_t>(judged[k].Baseline.size());
  }
  comparison.RatioCount = static_cast<int32_t>(judged.size());
  if (judged.empty()) {
    return comparison;
  }
  // Two-sided at twice the one-sided significance of every sweep's verdict.
  TBootstrapSettings settings;
  settings.Level = 1.0 - 2.0 * rules.Significance;
  TPairedRatio mean = PairedGeometricMean(judged, settings);
  const double band =
      std::exp(rules.SweepNoiseWidths * spread / std::sqrt(static_cast<double>(judged.size())));
  mean.Interval = {std::min(mean.Interval.Low, mean.Ratio / band),
                   std::max(mean.Interval.High, mean.Ratio * band)};
  comparison.GeometricMean = mean.Ratio;
  TSweepVerdict sweep;
  sweep.GeometricMean = mean.Ratio;
  sweep.Interval = mean.Interval;
  sweep.Outcome = PairedOutcome(mean, tolerance);
  sweep.Detectable = PairedDetectable(mean, tolerance);
  comparison.Sweep = sweep;
  return comparison;
}
