#include "comparison.h"

#include <cmath>

namespace {

const TResultRun* FindRun(const TResultTest& test, int32_t r, int32_t t) {
  for (const TResultRun& run : test.Runs) {
    if (run.R == r && run.T == t) {
      return &run;
    }
  }
  return nullptr;
}

std::optional<double> Total(const TResultTest& test) {
  return test.TotalScore ? std::optional(test.TotalScore->Score) : std::nullopt;
}

}  // namespace

std::string IncomparableShape(const TResultDocument& baseline, int32_t frameWidth,
                              int32_t frameHeight, const std::vector<int32_t>& schedule) {
  if (baseline.FrameWidth != frameWidth || baseline.FrameHeight != frameHeight) {
    return "the baseline's frame size is " + baseline.SizeText() + ", this one's " +
           std::to_string(frameWidth) + "x" + std::to_string(frameHeight);
  }
  if (baseline.Schedule != schedule) {
    return "the baseline ran the tests " + ScheduleText(baseline.Schedule) + ", this one " +
           ScheduleText(schedule);
  }
  return {};
}

std::string Incomparable(const TResultDocument& baseline, const TResultDocument& current) {
  if (baseline.SchemaVersion != current.SchemaVersion) {
    return "the baseline is of result schema " + std::to_string(baseline.SchemaVersion) +
           ", this one of schema " + std::to_string(current.SchemaVersion);
  }
  return IncomparableShape(baseline, current.FrameWidth, current.FrameHeight, current.Schedule);
}

TComparison Compare(const TResultDocument& baseline, const TResultDocument& current,
                    double tolerancePercent) {
  TComparison comparison;
  comparison.TolerancePercent = tolerancePercent;
  const double slowest = 1.0 - tolerancePercent / 100.0;
  double logSum = 0.0;
  for (size_t p = 0; p < current.Tests.size() && p < baseline.Tests.size(); ++p) {
    const TResultTest& test = current.Tests[p];
    for (const TResultRun& run : test.Runs) {
      const TResultRun* base = FindRun(baseline.Tests[p], run.R, run.T);
      TRunComparison row{test.Name, run.R, run.T, base ? base->Fps : std::nullopt,
                         run.Fps,   {},    false};
      if (row.BaselineFps && row.Fps && *row.BaselineFps > 0.0) {
        row.Ratio = *row.Fps / *row.BaselineFps;
        row.Slower = *row.Ratio < slowest;
        logSum += std::log(*row.Ratio);
        ++comparison.RatioCount;
        comparison.SlowerCount += row.Slower ? 1 : 0;
      }
      comparison.Runs.push_back(row);
    }
    comparison.Tests.push_back({test.Name, Total(baseline.Tests[p]), Total(test)});
  }
  if (comparison.RatioCount > 0) {
    comparison.GeometricMean = std::exp(logSum / comparison.RatioCount);
  }
  return comparison;
}
