// SPDX-License-Identifier: Apache-2.0
// The ratio of two sides' rates from frames timed in pairs, each pair measured in the same
// moments (one frame a side, next to each other): whatever slowed the machine then slowed
// both, so the pairs' spread is the noise of the ratio itself and no stored history is
// needed. A run's ratio is the second side's rate over the first's: the median over its pairs
// of the first side's time over the second's. The median, not the summed times, since on a
// busy machine a few frames of either side take many times their share (a preempted worker)
// and would decide a ratio of sums. Its interval is the median's distribution-free one, from
// the order statistics of the pairs' ratios; a geometric mean's is a bootstrap over every
// run's pairs.
#pragma once

#include <span>
#include <vector>

#include "bootstrap.h"
#include "interval.h"
#include "verdict.h"

// One run's frame times, side by side: baseline[k] and current[k] are a pair.
struct TPairedTimes {
  std::span<const double> Baseline;
  std::span<const double> Current;
};

struct TPairedRatio {
  double Ratio = 1.0;
  TInterval Interval;
};

// Both sides hold the same number of times, at least one.
TPairedRatio PairedRatio(const TPairedTimes& run, const TBootstrapSettings& settings = {});

// The geometric mean over runs of their paired ratios (at least one run), its interval from
// resampling every run's pairs at once.
TPairedRatio PairedGeometricMean(std::span<const TPairedTimes> runs,
                                 const TBootstrapSettings& settings = {});

// The spread of runs' ratios around their geometric mean, the standard deviation of their
// logarithms (0 for fewer than three runs): how far the two sides part from run to run beyond
// what each run's pairs show, as when one side's threads are starved for a run's length on a
// busy machine.
double RunSpread(std::span<const double> ratios);

// The verdict on a paired ratio by the rules of every comparison: slower or faster when the
// interval leaves 1 on that side and the change is at least the tolerance.
TOutcome PairedOutcome(const TPairedRatio& ratio, double tolerance);

// The smallest slowdown, as a fraction, that the interval's width lets be told: at least the
// tolerance.
double PairedDetectable(const TPairedRatio& ratio, double tolerance);
