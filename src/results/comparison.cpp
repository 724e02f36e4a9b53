// SPDX-License-Identifier: Apache-2.0
#include "comparison.h"

#include <algorithm>
#include <cmath>

#include "bootstrap.h"
#include "text_table.h"

namespace {

// A run that was not measured gives none rather than its Rate, so that Compare forms no ratio from
// it.
std::optional<double> Fps(const TRunResult& run) {
  return run.Status == TRunStatus::Measured ? std::optional(run.Rate) : std::nullopt;
}

std::optional<double> Total(const TSweepResult& result, int32_t testPos) {
  return result.TestComplete(testPos) ? std::optional(result.TotalScore(testPos)) : std::nullopt;
}

// The position of the test named `name` in `result`, or none.
std::optional<int32_t> TestPosition(const TSweepResult& result, const std::string& name) {
  // The first match wins, should a name occur twice in the plan.
  for (int32_t p = 0; p < result.Plan.TestCount(); ++p) {
    if (result.Plan.Test(p).Name == name) {
      return p;
    }
  }
  return std::nullopt;
}

// The run of `result` that `row` names, or null when `result` has no such test.
const TRunResult* RunOf(const TSweepResult& result, const TRunComparison& row) {
  // The pointer refers into `result`, which must outlive it.
  const std::optional<int32_t> p = TestPosition(result, row.Test);
  return p ? &result.Run({*p, row.T, row.R}) : nullptr;
}

// Whether the calibrations' filter speed measured the device under test itself: the CPU
// device's own filter, in the same build on both sides. Its passes move with that speed as
// the host's caches and memory are shared with others, by up to a fifth within minutes,
// while the integer loop, held in registers, hardly moves. Across builds the filter may have
// changed with the device, and its speed would hide the change.
TCalibrationKind CalibrationKind(const TSweepResult& baseline, const TSweepResult& current) {
  // Two absent builds would compare equal, so the baseline's must be known before the two are
  // compared.
  return baseline.Adapter.Kind == TAdapterKind::Processor &&
                 current.Adapter.Kind == TAdapterKind::Processor && baseline.Build &&
                 baseline.Build == current.Build
             ? TCalibrationKind::Device
             : TCalibrationKind::Machine;
}

std::optional<TRunSide> Side(const TRunResult& run, TCalibrationKind calibration) {
  // A measured run without samples still has a rate and a ratio, but nothing to judge it on.
  // Compare then leaves it out of the judged rows, and with it the sweep's verdict.
  if (run.Status != TRunStatus::Measured || run.SamplesDone == 0) {
    return std::nullopt;
  }
  TRunSide side;
  for (int32_t k = 0; k < run.SamplesDone; ++k) {
    side.SampleRates.push_back(run.Samples[k].Rate());
  }
  if (run.Calibration) {
    side.Calibration = calibration == TCalibrationKind::Device
                           ? run.Calibration->FilterCandidatesPerSecond
                           : run.Calibration->StepsPerSecond;
  }
  side.OtherShare = OtherShare(run.Evidence);
  return side;
}

// Each sample's filter time on the device, as frames per second of it.
std::vector<double> FilterRates(const TRunResult& run) {
  std::vector<double> rates;
  // The phases may cover fewer samples than were done, or have entries beyond them; only the
  // samples with both are read.
  const auto samples = std::min(run.Phases.size(), static_cast<size_t>(run.SamplesDone));
  for (size_t k = 0; k < samples; ++k) {
    const TPhaseTimes& phases = run.Phases[k];
    // A sample without frames or filter time is skipped, which also keeps the division defined, so
    // the result can be shorter than the samples. 120 frames in 0.5 s of filter time give 240.
    if (phases.Frames > 0 && phases.FilterSeconds > 0.0) {
      rates.push_back(phases.Frames / phases.FilterSeconds);
    }
  }
  return rates;
}

// The fewest samples with the filter's times a run's filter is judged on: one cannot say how
// far they stray.
constexpr size_t kMinFilterSamples = 2;

std::optional<TRunSide> FilterSide(const TRunResult& run, TCalibrationKind calibration) {
  // The calibration and the other share are the same as for the rate; only the sample rates are
  // replaced by the filter's, so both are judged in the same way.
  std::optional<TRunSide> side = Side(run, calibration);
  if (side) {
    side->SampleRates = FilterRates(run);
    if (side->SampleRates.size() < kMinFilterSamples) {
      side.reset();
    }
  }
  return side;
}

// Each history sweep's values of the judged runs, in their order, by `value` of the sweep and
// the run (none: the sweep cannot say); a sweep without a value of one of them is left out.
template <typename Value>
std::vector<std::vector<double>> HistoryValues(std::span<const TSweepResult* const> history,
                                               std::span<const TRunComparison* const> judged,
                                               Value value) {
  // The outer index is a sweep, the inner one a position in `judged`. Every row kept has a value
  // for each judged run, so that column k belongs to judged[k] in all of them.
  std::vector<std::vector<double>> values;
  for (const TSweepResult* sweep : history) {
    std::vector<double> sweepValues;
    for (const TRunComparison* row : judged) {
      const TRunResult* run = RunOf(*sweep, *row);
      const std::optional<double> found = run != nullptr && run->Status == TRunStatus::Measured
                                              ? value(*sweep, *run)
                                              : std::nullopt;
      // Stopping early leaves the row short, and the size check below then drops the whole sweep.
      if (!found) {
        break;
      }
      sweepValues.push_back(*found);
    }
    if (sweepValues.size() == judged.size()) {
      values.push_back(std::move(sweepValues));
    }
  }
  return values;
}

// Both sides' runs of one comparison, paired by position, and the rows they are of.
struct TJudgedRuns {
  // The three vectors grow together: Baseline[k] and Current[k] are the two sides of the run at
  // index Rows[k] of TComparison::Runs.
  std::vector<TRunSide> Baseline;
  std::vector<TRunSide> Current;
  std::vector<size_t> Rows;
};

double SidesOtherShare(std::span<const TRunSide> sides) {
  std::vector<std::optional<double>> shares;
  for (const TRunSide& side : sides) {
    shares.push_back(side.OtherShare);
  }
  return SweepOtherShare(shares);
}

// The stored sweeps the noise is learned from (ChooseHistory), and what they were.
std::vector<const TSweepResult*> LearnedHistory(std::span<const TSweepResult> history,
                                                std::span<const TRunComparison* const> judged,
                                                const TJudgedRuns& runs, TLearnedHistory& learned) {
  // `usable` and `sweeps` are filled in step, so an index that ChooseHistory returns for one finds
  // its sweep in the other. The pointers refer into `history`, which must outlive the result.
  std::vector<const TSweepResult*> usable;
  std::vector<THistorySweep> sweeps;
  std::vector<std::optional<double>> shares;
  for (const TSweepResult& sweep : history) {
    THistorySweep candidate{{}, 0.0, sweep.StartTime};
    shares.clear();
    for (const TRunComparison* row : judged) {
      const TRunResult* run = RunOf(sweep, *row);
      if (run == nullptr || run->Status != TRunStatus::Measured) {
        break;
      }
      candidate.Rates.push_back(run->Rate);
      shares.push_back(OtherShare(run->Evidence));
    }
    // Only a sweep that measured every judged run gets this far; a partial one would have its
    // level taken over other runs than the rest.
    if (candidate.Rates.size() == judged.size()) {
      candidate.OtherShare = SweepOtherShare(shares);
      sweeps.push_back(std::move(candidate));
      usable.push_back(&sweep);
    }
  }
  // The busier of the two sides sets how busy a stored sweep may be: shares of 0.02 and 0.10 pass
  // 0.10 on.
  const THistoryChoice choice = ChooseHistory(
      sweeps, std::max(SidesOtherShare(runs.Baseline), SidesOtherShare(runs.Current)));
  learned = choice.Learned;
  std::vector<const TSweepResult*> chosen;
  for (const size_t k : choice.Chosen) {
    chosen.push_back(usable[k]);
  }
  return chosen;
}

// A phase's time per frame in a run, over its samples with phases; none when not timed.
std::optional<double> PhasePerFrame(const TRunResult& run, TPhase phase) {
  const auto samples = std::min(run.Phases.size(), static_cast<size_t>(run.SamplesDone));
  double seconds = 0.0;
  int64_t frames = 0;
  for (size_t k = 0; k < samples; ++k) {
    const TPhaseTimes& times = run.Phases[k];
    // Summing before dividing weighs each sample by its frames: 100 frames in 0.2 s and 300 in 0.4
    // s give 0.6 / 400 = 1.5 ms a frame, not the mean of 2 ms and 1.33 ms.
    frames += times.Frames;
    seconds += phase == TPhase::Upload     ? times.UploadSeconds
               : phase == TPhase::Filter   ? times.FilterSeconds
               : phase == TPhase::ReadBack ? times.ReadBackSeconds
                                           : times.HostSeconds();
  }
  // No frames would divide by zero here, and a time of zero would do so in PhaseChanges, where the
  // baseline's value is the divisor.
  if (frames == 0 || seconds <= 0.0) {
    return std::nullopt;
  }
  return seconds / static_cast<double>(frames);
}

// Each phase's change over the runs measured in both, for those some run timed on both sides.
std::vector<TPhaseChange> PhaseChanges(const TSweepResult& baseline, const TSweepResult& current,
                                       std::span<const TRunComparison> rows) {
  std::vector<TPhaseChange> changes;
  for (const TPhase phase : {TPhase::Upload, TPhase::Filter, TPhase::ReadBack, TPhase::Host}) {
    std::vector<double> ratios;
    for (const TRunComparison& row : rows) {
      const TRunResult* base = RunOf(baseline, row);
      const TRunResult* run = RunOf(current, row);
      // Ratio is set only for runs measured on both sides, so the rows must have been filled in
      // before this is called.
      if (!row.Ratio || base == nullptr || run == nullptr) {
        continue;
      }
      const std::optional<double> before = PhasePerFrame(*base, phase);
      const std::optional<double> now = PhasePerFrame(*run, phase);
      if (before && now) {
        // This is time over time, so it points the other way from the ratio of the rates: 3 ms
        // after 2 ms gives 1.5, which is slower.
        ratios.push_back(*now / *before);
      }
    }
    // A phase that no run timed on both sides gets no entry, rather than a mean of nothing.
    if (!ratios.empty()) {
      changes.push_back({phase, GeometricMean(ratios)});
    }
  }
  return changes;
}

// What a run's shown verdict rests on: a slowdown either found first, the rate's before the
// filter's, then a speed-up.
TVerdictBasis BasisOf(const TRunComparison& row) {
  // With one of the verdicts missing the basis stays Rate, and Shown then gives the rate's
  // verdict, or null if that is the missing one.
  if (!row.FilterVerdict || !row.Verdict) {
    return TVerdictBasis::Rate;
  }
  // The order decides when the two disagree. A faster rate with a slower filter matches on the
  // first pass and gives Filter, so the slowdown is the one shown. A faster rate with an unchanged
  // filter matches only on the second pass and gives Rate.
  for (const TOutcome outcome : {TOutcome::Slower, TOutcome::Faster}) {
    const bool rate = row.Verdict->Outcome == outcome;
    const bool filter = row.FilterVerdict->Outcome == outcome;
    if (rate || filter) {
      return rate && filter ? TVerdictBasis::Both
             : rate         ? TVerdictBasis::Rate
                            : TVerdictBasis::Filter;
    }
  }
  return TVerdictBasis::Both;
}

}  // namespace

// The checks run in order and the first difference found is the one reported. An empty string
// means comparable, so every reason returned has to have text.
std::string Incomparable(const TSweepResult& baseline, const TSweepResult& current) {
  // What counts is whether both lie on the same side of kSameWorkSchemaVersion; two different
  // schemas that are both at or past it can be compared.
  if ((baseline.SchemaVersion < kSameWorkSchemaVersion) !=
      (current.SchemaVersion < kSameWorkSchemaVersion)) {
    return "the baseline is of result schema " + std::to_string(baseline.SchemaVersion) +
           ", this one of schema " + std::to_string(current.SchemaVersion);
  }
  if (baseline.FrameWidth != current.FrameWidth || baseline.FrameHeight != current.FrameHeight) {
    return "the baseline's frame size is " + baseline.SizeText() + ", this one's " +
           current.SizeText();
  }
  if (baseline.Plan.Schedule() != current.Plan.Schedule()) {
    return "the baseline ran the tests " + ScheduleText(baseline.Plan.Schedule()) + ", this one " +
           ScheduleText(current.Plan.Schedule());
  }
  return {};
}

// Works in stages that build on each other: fill a row for each run of `current` and collect the
// sides that can be judged, choose the history, judge the rates, judge the filter times against
// the same chosen sweeps, and last settle each row's basis and count the slowdowns.
TComparison Compare(const TSweepResult& baseline, const TSweepResult& current,
                    double tolerancePercent, std::span<const TSweepResult> history) {
  TComparison comparison;
  comparison.TolerancePercent = tolerancePercent;
  // Adding logarithms gives the geometric mean at the end: ratios of 2.0 and 0.5 sum to 0, and
  // exp(0) is 1.0, where the plain mean would say 1.25.
  double logSum = 0.0;
  const TCalibrationKind calibration = CalibrationKind(baseline, current);
  TJudgedRuns rates;
  TJudgedRuns filters;  // of the rows whose filter was timed on both sides
  for (int32_t p = 0; p < current.Plan.TestCount(); ++p) {
    const std::string& name = current.Plan.Test(p).Name;
    const std::optional<int32_t> baseP = TestPosition(baseline, name);
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        const TRunResult& run = current.Run({p, t, r});
        TRunComparison row;
        row.Test = name;
        row.R = r;
        row.T = t;
        row.Fps = Fps(run);
        // A test the baseline lacks still gets its rows, with this sweep's rate alone and no ratio
        // or verdict.
        if (baseP) {
          const TRunResult& baseRun = baseline.Run({*baseP, t, r});
          row.BaselineFps = Fps(baseRun);
          // Adds a run to `judged` only when `side` can be made for both sweeps, so that the pairs
          // stay aligned. `side` is Side or FilterSide.
          const auto pair = [&](auto side, TJudgedRuns& judged) {
            std::optional<TRunSide> baseSide = side(baseRun, calibration);
            std::optional<TRunSide> currentSide = side(run, calibration);
            if (baseSide && currentSide) {
              // Runs of the same t share a group, on both sides alike.
              baseSide->Group = currentSide->Group = t;
              judged.Baseline.push_back(std::move(*baseSide));
              judged.Current.push_back(std::move(*currentSide));
              // The row is not in Runs yet, so the current size is the index it will get. This has
              // to stay ahead of the push_back of the row below.
              judged.Rows.push_back(comparison.Runs.size());
            }
          };
          pair(Side, rates);
          // Kept apart from the rates, as a run may have samples but too few filter times.
          pair(FilterSide, filters);
        }
        if (row.BaselineFps && row.Fps) {
          row.Ratio = *row.Fps / *row.BaselineFps;
          logSum += std::log(*row.Ratio);
          ++comparison.RatioCount;
        }
        comparison.Runs.push_back(row);
      }
    }
    comparison.Tests.push_back(
        {name, baseP ? Total(baseline, *baseP) : std::nullopt, Total(current, p)});
  }
  if (comparison.RatioCount > 0) {
    comparison.GeometricMean = std::exp(logSum / comparison.RatioCount);
  }
  // Needs the ratios of all rows, and does not need samples, so it comes before the early return.
  comparison.Phases = PhaseChanges(baseline, current, comparison.Runs);
  // Without a pair of sides with samples the result keeps its ratios, totals and phases, but has
  // no verdicts and a slower count of 0.
  if (rates.Rows.empty()) {
    return comparison;
  }
  // These pointers refer into comparison.Runs, so no row may be added from here on; setting fields
  // of a row is fine.
  std::vector<const TRunComparison*> judgedRows;
  for (const size_t row : rates.Rows) {
    judgedRows.push_back(&comparison.Runs[row]);
  }
  const std::vector<const TSweepResult*> learned =
      LearnedHistory(history, judgedRows, rates, comparison.History);
  const auto rate = [](const TSweepResult&, const TRunResult& run) {
    return std::optional(run.Rate);
  };
  THistory judgedHistory{HistoryValues(learned, judgedRows, rate), {}};
  // When the device's own speed is the calibration, the history is also given as rate over that
  // speed, which cancels a shift common to both: 50 fps at a speed of 100 and 40 fps at 80 both
  // give 0.5.
  if (calibration == TCalibrationKind::Device) {
    judgedHistory.OverMachine =
        HistoryValues(learned, judgedRows, [&](const TSweepResult& sweep, const TRunResult& run) {
          // Each stored sweep has to pass the same test against `current` as the baseline did. One
          // from another build, or without the filter speed, is left out of OverMachine but stays
          // in the plain rates.
          const bool device = CalibrationKind(sweep, current) == TCalibrationKind::Device &&
                              run.Calibration && run.Calibration->FilterCandidatesPerSecond;
          return device ? std::optional(run.Rate / *run.Calibration->FilterCandidatesPerSecond)
                        : std::nullopt;
        });
  }
  TVerdictRules rules;
  // The rules take a fraction: 5 percent becomes 0.05.
  rules.Tolerance = tolerancePercent / 100.0;
  const TComparisonVerdicts verdicts =
      JudgeComparison(rates.Baseline, rates.Current, judgedHistory, calibration, rules);
  comparison.OverMachineHistorySweeps = static_cast<int32_t>(judgedHistory.OverMachine.size());
  for (size_t k = 0; k < rates.Rows.size(); ++k) {
    comparison.Runs[rates.Rows[k]].Verdict = verdicts.Runs[k];
  }
  // Every judged row also has a ratio, so equal counts mean the same set of runs. With 10 ratios
  // and 9 judged runs the sweep gets no verdict, as it would not speak for all of them.
  if (static_cast<int32_t>(rates.Rows.size()) == comparison.RatioCount) {
    comparison.Sweep = verdicts.Sweep;
  }
  if (!filters.Rows.empty()) {
    std::vector<const TRunComparison*> filterRows;
    for (const size_t row : filters.Rows) {
      filterRows.push_back(&comparison.Runs[row]);
    }
    // The sweeps chosen for the rates serve here too; HistoryValues drops those without filter
    // times for some judged run. The second member stays empty, so the filter has no history over
    // the machine's speed.
    const THistory filterHistory{
        HistoryValues(learned, filterRows,
                      [](const TSweepResult&, const TRunResult& run) {
                        const std::vector<double> samples = FilterRates(run);
                        // One timed sample is enough for a stored sweep, unlike for the two sides
                        // being judged; Best is not asked about an empty list.
                        return samples.empty() ? std::nullopt : std::optional(Best(samples));
                      }),
        {}};
    const TComparisonVerdicts filterVerdicts =
        JudgeComparison(filters.Baseline, filters.Current, filterHistory, calibration, rules);
    comparison.FilterHistorySweeps = static_cast<int32_t>(filterHistory.Rates.size());
    for (size_t k = 0; k < filters.Rows.size(); ++k) {
      TRunComparison& row = comparison.Runs[filters.Rows[k]];
      row.FilterRatio = filterVerdicts.Runs[k].Ratio;
      row.FilterVerdict = filterVerdicts.Runs[k];
    }
    if (static_cast<int32_t>(filters.Rows.size()) == comparison.RatioCount) {
      comparison.FilterSweep = filterVerdicts.Sweep;
    }
  }
  // Runs after both sets of verdicts are in place: BasisOf reads the two, and Shown depends on the
  // Basis set just before it.
  for (TRunComparison& row : comparison.Runs) {
    row.Basis = BasisOf(row);
    const TRunVerdict* shown = row.Shown();
    comparison.SlowerCount += shown && shown->Outcome == TOutcome::Slower ? 1 : 0;
  }
  return comparison;
}

// The pointer refers into this row, and holds only while the row and its verdict stay in place.
const TRunVerdict* TRunComparison::Shown() const {
  const std::optional<TRunVerdict>& shown =
      Basis == TVerdictBasis::Filter ? FilterVerdict : Verdict;
  return shown ? &*shown : nullptr;
}

const char* PhaseName(TPhase phase) {
  switch (phase) {
    case TPhase::Upload:
      return "upload";
    case TPhase::Filter:
      return "filter";
    case TPhase::ReadBack:
      return "read-back";
    case TPhase::Host:
      return "host";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

// A sweep can be slower as a whole without a single run shown as slower, so both are asked. A
// missing sweep verdict counts as no slowdown.
bool FoundSlowdown(const TComparison& comparison) {
  const auto slower = [](const std::optional<TSweepVerdict>& sweep) {
    return sweep && sweep->Outcome == TOutcome::Slower;
  };
  return comparison.SlowerCount > 0 || slower(comparison.Sweep) || slower(comparison.FilterSweep);
}

TSweepResult MedianSweep(std::span<const TSweepResult> sweeps) {
  // Everything but the runs, such as the plan and the adapter, is taken from the first sweep.
  // `sweeps` must not be empty.
  TSweepResult median = sweeps.front();
  std::vector<const TRunResult*> measured;
  // Runs are matched by index, so each sweep must have at least as many as the first, in the same
  // order.
  for (size_t index = 0; index < median.Runs.size(); ++index) {
    measured.clear();
    for (const TSweepResult& sweep : sweeps) {
      if (sweep.Runs[index].Status == TRunStatus::Measured) {
        measured.push_back(&sweep.Runs[index]);
      }
    }
    // A run that no sweep measured stays as it was in the first sweep, with its status.
    if (measured.empty()) {
      continue;
    }
    // Of 4 measured runs this is index 1, the lower of the middle two; of 5 it is index 2.
    const auto middle = measured.begin() + static_cast<std::ptrdiff_t>((measured.size() - 1) / 2);
    std::nth_element(measured.begin(), middle, measured.end(),
                     [](const TRunResult* a, const TRunResult* b) { return a->Rate < b->Rate; });
    // The pointers refer into `sweeps`, not into the copy, so overwriting the copy's runs does not
    // disturb them.
    median.Runs[index] = **middle;
  }
  return median;
}
