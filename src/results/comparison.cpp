// SPDX-License-Identifier: Apache-2.0
#include "comparison.h"

#include <algorithm>
#include <cmath>

#include "text_table.h"

namespace {

std::optional<double> Fps(const TRunResult& run) {
  return run.Status == TRunStatus::Measured ? std::optional(run.Rate) : std::nullopt;
}

std::optional<double> Total(const TSweepResult& result, int32_t testPos) {
  return result.TestComplete(testPos) ? std::optional(result.TotalScore(testPos)) : std::nullopt;
}

// The position of the test named `name` in `result`, or none.
std::optional<int32_t> TestPosition(const TSweepResult& result, const std::string& name) {
  for (int32_t p = 0; p < result.Plan.TestCount(); ++p) {
    if (result.Plan.Test(p).Name == name) {
      return p;
    }
  }
  return std::nullopt;
}

// The run of `result` that `row` names, or null when `result` has no such test.
const TRunResult* RunOf(const TSweepResult& result, const TRunComparison& row) {
  const std::optional<int32_t> p = TestPosition(result, row.Test);
  return p ? &result.Run({*p, row.T, row.R}) : nullptr;
}

// Whether the calibrations' filter speed measured the device under test itself: the CPU
// device's own filter, in the same build on both sides. Its passes move with that speed as
// the host's caches and memory are shared with others, by up to a fifth within minutes,
// while the integer loop, held in registers, hardly moves. Across builds the filter may have
// changed with the device, and its speed would hide the change.
TCalibrationKind CalibrationKind(const TSweepResult& baseline, const TSweepResult& current) {
  return baseline.Adapter.Kind == TAdapterKind::Processor &&
                 current.Adapter.Kind == TAdapterKind::Processor && baseline.Build &&
                 baseline.Build == current.Build
             ? TCalibrationKind::Device
             : TCalibrationKind::Machine;
}

std::optional<TRunSide> Side(const TRunResult& run, TCalibrationKind calibration) {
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

// Each history sweep's rates of the judged runs, in their order; a sweep that did not
// measure one of them is left out. With `device`, of the sweeps whose calibrations are of
// the device's own work as `device`'s are, each rate over its run's calibration; a sweep
// without a calibration on one of them is left out.
std::vector<std::vector<double>> HistoryRates(std::span<const TSweepResult> history,
                                              std::span<const TRunComparison* const> judged,
                                              const TSweepResult* device = nullptr) {
  std::vector<std::vector<double>> rates;
  for (const TSweepResult& sweep : history) {
    if (device != nullptr && CalibrationKind(sweep, *device) != TCalibrationKind::Device) {
      continue;
    }
    std::vector<double> sweepRates;
    for (const TRunComparison* row : judged) {
      const TRunResult* run = RunOf(sweep, *row);
      if (run == nullptr || run->Status != TRunStatus::Measured) {
        break;
      }
      if (device == nullptr) {
        sweepRates.push_back(run->Rate);
      } else if (run->Calibration && run->Calibration->FilterCandidatesPerSecond) {
        sweepRates.push_back(run->Rate / *run->Calibration->FilterCandidatesPerSecond);
      } else {
        break;
      }
    }
    if (sweepRates.size() == judged.size()) {
      rates.push_back(std::move(sweepRates));
    }
  }
  return rates;
}

}  // namespace

std::string Incomparable(const TSweepResult& baseline, const TSweepResult& current) {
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

TComparison Compare(const TSweepResult& baseline, const TSweepResult& current,
                    double tolerancePercent, std::span<const TSweepResult> history) {
  TComparison comparison;
  comparison.TolerancePercent = tolerancePercent;
  double logSum = 0.0;
  const TCalibrationKind calibration = CalibrationKind(baseline, current);
  std::vector<TRunSide> baseSides;
  std::vector<TRunSide> currentSides;
  std::vector<size_t> judged;  // rows with both sides, in the order of the sides
  for (int32_t p = 0; p < current.Plan.TestCount(); ++p) {
    const std::string& name = current.Plan.Test(p).Name;
    const std::optional<int32_t> baseP = TestPosition(baseline, name);
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        const TRunResult& run = current.Run({p, t, r});
        TRunComparison row{name, r, t, std::nullopt, Fps(run), {}, {}};
        if (baseP) {
          const TRunResult& baseRun = baseline.Run({*baseP, t, r});
          row.BaselineFps = Fps(baseRun);
          std::optional<TRunSide> baseSide = Side(baseRun, calibration);
          std::optional<TRunSide> side = Side(run, calibration);
          if (baseSide && side) {
            baseSide->Group = side->Group = t;
            baseSides.push_back(std::move(*baseSide));
            currentSides.push_back(std::move(*side));
            judged.push_back(comparison.Runs.size());
          }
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
  if (judged.empty()) {
    return comparison;
  }
  std::vector<const TRunComparison*> judgedRows;
  judgedRows.reserve(judged.size());
  for (const size_t row : judged) {
    judgedRows.push_back(&comparison.Runs[row]);
  }
  THistory judgedHistory{HistoryRates(history, judgedRows), {}};
  if (calibration == TCalibrationKind::Device) {
    judgedHistory.OverMachine = HistoryRates(history, judgedRows, &current);
  }
  TVerdictRules rules;
  rules.Tolerance = tolerancePercent / 100.0;
  TComparisonVerdicts verdicts =
      JudgeComparison(baseSides, currentSides, judgedHistory, calibration, rules);
  comparison.HistorySweeps = static_cast<int32_t>(judgedHistory.Rates.size());
  comparison.OverMachineHistorySweeps = static_cast<int32_t>(judgedHistory.OverMachine.size());
  for (size_t k = 0; k < judged.size(); ++k) {
    comparison.SlowerCount += verdicts.Runs[k].Outcome == TOutcome::Slower ? 1 : 0;
    comparison.Runs[judged[k]].Verdict = verdicts.Runs[k];
  }
  if (static_cast<int32_t>(judged.size()) == comparison.RatioCount) {
    comparison.Sweep = verdicts.Sweep;
  }
  return comparison;
}

bool FoundSlowdown(const TComparison& comparison) {
  return comparison.SlowerCount > 0 ||
         (comparison.Sweep && comparison.Sweep->Outcome == TOutcome::Slower);
}

TSweepResult MedianSweep(std::span<const TSweepResult> sweeps) {
  TSweepResult median = sweeps.front();
  std::vector<const TRunResult*> measured;
  for (size_t index = 0; index < median.Runs.size(); ++index) {
    measured.clear();
    for (const TSweepResult& sweep : sweeps) {
      if (sweep.Runs[index].Status == TRunStatus::Measured) {
        measured.push_back(&sweep.Runs[index]);
      }
    }
    if (measured.empty()) {
      continue;
    }
    const auto middle = measured.begin() + static_cast<std::ptrdiff_t>((measured.size() - 1) / 2);
    std::nth_element(measured.begin(), middle, measured.end(),
                     [](const TRunResult* a, const TRunResult* b) { return a->Rate < b->Rate; });
    median.Runs[index] = **middle;
  }
  return median;
}
