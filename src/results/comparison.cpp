// SPDX-License-Identifier: Apache-2.0
#include "comparison.h"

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
                    double tolerancePercent) {
  TComparison comparison;
  comparison.TolerancePercent = tolerancePercent;
  const double slowest = 1.0 - tolerancePercent / 100.0;
  double logSum = 0.0;
  for (int32_t p = 0; p < current.Plan.TestCount(); ++p) {
    const std::string& name = current.Plan.Test(p).Name;
    const std::optional<int32_t> baseP = TestPosition(baseline, name);
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        TRunComparison row{name, r, t, std::nullopt, Fps(current.Run({p, t, r})), {}, false};
        if (baseP) {
          row.BaselineFps = Fps(baseline.Run({*baseP, t, r}));
        }
        if (row.BaselineFps && row.Fps) {
          row.Ratio = *row.Fps / *row.BaselineFps;
          row.Slower = *row.Ratio < slowest;
          logSum += std::log(*row.Ratio);
          ++comparison.RatioCount;
          comparison.SlowerCount += row.Slower ? 1 : 0;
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
  return comparison;
}
