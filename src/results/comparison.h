// SPDX-License-Identifier: Apache-2.0
// A sweep's rates against a baseline's: per run the ratio of the rates and its verdict
// (faster, slower or within noise), per test the totals, overall the geometric mean of the
// ratios and the sweep's verdict. A verdict rests on the runs' samples and on the noise
// this configuration is known to have; a run without samples (a result of the first
// schema) has only its ratio. Where both sweeps timed each frame's phases on the device, the
// filter's device time is judged beside the rate, and each phase's change is given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comparison_history.h"
#include "sweep_result.h"
#include "verdict.h"

// What a run's verdict, as shown and counted, rests on: its frame rate, its filter's time on
// the device, or both alike (neither found a change, or both the same one).
enum class TVerdictBasis { Rate, Filter, Both };

struct TRunComparison {
  std::string Test;
  int32_t R = 0;
  int32_t T = 0;
  std::optional<double> BaselineFps;
  std::optional<double> Fps;
  std::optional<double> Ratio;         // Fps / BaselineFps, when both were measured
  std::optional<TRunVerdict> Verdict;  // of the rate, when both sides have samples
  // The filter's device time per frame, read as a rate (frames per second of it), when both
  // sides timed their phases: this sweep's best over the baseline's (below 1: slower), and
  // its verdict, judged as the rate's is.
  std::optional<double> FilterRatio;
  std::optional<TRunVerdict> FilterVerdict;
  TVerdictBasis Basis = TVerdictBasis::Rate;

  // The verdict the run is shown and counted with: of the filter when Basis is Filter, else
  // of the rate; null without one.
  const TRunVerdict* Shown() const;
};

struct TTestComparison {
  std::string Test;
  std::optional<double> BaselineTotal;
  std::optional<double> Total;
};

// The smallest change worth reporting, in percent, unless the user says.
inline constexpr double kDefaultTolerancePercent = 5.0;

enum class TPhase { Upload, Filter, ReadBack, Host };
const char* PhaseName(TPhase phase);  // "upload", "filter", "read-back", "host"

// How one phase's time per frame moved: this sweep's over the baseline's, the geometric mean
// over the runs that timed it on both sides (above 1: it took longer).
struct TPhaseChange {
  TPhase Phase = TPhase::Filter;
  double Ratio = 1.0;
};

struct TComparison {
  double TolerancePercent = 0.0;
  std::vector<TRunComparison> Runs;
  std::vector<TTestComparison> Tests;
  std::optional<double> GeometricMean;  // of the runs' ratios
  int32_t RatioCount = 0;
  int32_t SlowerCount = 0;  // runs whose shown verdict is slower
  // Over the runs measured in both, when every one of them has samples on both sides.
  std::optional<TSweepVerdict> Sweep;
  TLearnedHistory History;  // the stored sweeps the noise was learned from
  // Those of them by the same build with the device's own speed, for the noise over it.
  int32_t OverMachineHistorySweeps = 0;
  // A comparison of two sides measured at once (paired_comparison.h): the pairs of
  // neighbouring frames its verdicts rest on; 0 for every other comparison.
  int32_t PairCount = 0;
  // The geometric mean of the filter ratios, when every run measured in both has them.
  std::optional<TSweepVerdict> FilterSweep;
  int32_t FilterHistorySweeps = 0;  // of History's, those with the filter's times
  // In the order of TPhase, those timed in some run on both sides; empty without phases.
  std::vector<TPhaseChange> Phases;
};

// Why `current` cannot be compared with `baseline`, or empty when it can: their rates
// measure different work (one is of result schema 1, the other not), or their frame sizes
// or schedules differ.
std::string Incomparable(const TSweepResult& baseline, const TSweepResult& current);

// Runs are paired by test name, r and t; the results must be comparable. `history` holds
// earlier sweeps of the same configuration measured alike, newest first, to learn its noise
// from (ChooseHistory picks them); those that lack a rate of a run being judged are passed
// over.
TComparison Compare(const TSweepResult& baseline, const TSweepResult& current,
                    double tolerancePercent, std::span<const TSweepResult> history = {});

// Whether the comparison found a slowdown: a sweep's verdict (of the rates or of the filter's
// device times), or any run's shown verdict, is slower.
bool FoundSlowdown(const TComparison& comparison);

// A baseline made of `sweeps` (at least one, all of one configuration): each run as it
// was in the sweep whose rate of it is the median (the lower of the middle two for an even
// count), so that it is a rate one sweep measured, with that sweep's samples.
TSweepResult MedianSweep(std::span<const TSweepResult> sweeps);
