// SPDX-License-Identifier: Apache-2.0
#include "result_intervals.h"

#include <cmath>
#include <vector>

#include "noise.h"
#include "score_rules.h"

namespace {

std::vector<double> SampleRates(const TRunResult& run) {
  std::vector<double> rates;
  rates.reserve(run.SamplesDone);
  for (int32_t i = 0; i < run.SamplesDone; ++i) {
    rates.push_back(run.Samples[i].Rate());
  }
  return rates;
}

// Takes the calibrations of the whole sweep, not of one run, so a run's interval can move when
// another run is measured.
double SweepCalibrationSpread(const TSweepResult& result) {
  std::vector<double> calibrations;
  for (const TRunResult& run : result.Runs) {
    if (run.Status == TRunStatus::Measured && run.Calibration) {
      calibrations.push_back(run.Calibration->StepsPerSecond);
    }
  }
  return CalibrationSpread(calibrations);
}

// Samples or calibrations hundreds of orders of magnitude apart (only a damaged or made-up
// file holds them) bound nothing: a file cannot write an infinite end, so none is stated.
std::optional<TInterval> Stated(const TInterval& interval) {
  if (!std::isfinite(interval.Low) || !std::isfinite(interval.High)) {
    return std::nullopt;
  }
  return interval;
}

std::optional<TInterval> RunInterval(const TRunResult& run, double calibrationSpread) {
  // A run can be measured and yet hold no samples, as one read from schema 1, where the rate
  // stands alone.
  if (run.Status != TRunStatus::Measured || run.SamplesDone == 0) {
    return std::nullopt;
  }
  return Stated(
      NextSweepInterval(run.Rate, StandaloneRunNoise(SampleRates(run), calibrationSpread)));
}

}  // namespace

std::string IntervalMethod() {
  return "prediction of the next sweep from the samples and the calibration's drift, 95%";
}

std::optional<TInterval> RunRateInterval(const TSweepResult& result, const TRunKey& key) {
  return RunInterval(result.Run(key), SweepCalibrationSpread(result));
}

std::optional<TInterval> TestTotalInterval(const TSweepResult& result, int32_t testPos) {
  if (!result.TestComplete(testPos)) {
    return std::nullopt;
  }
  // The spread belongs to the sweep and is the same for each run below, so it is found once.
  const double spread = SweepCalibrationSpread(result);
  TInterval total;
  for (int32_t k = 0; k < kRunsPerTest; ++k) {
    // A test's runs lie side by side in the plan: k = 3 of test 2 has the index 2 * kRunsPerTest +
    // 3.
    const TRunKey key = result.Plan.Run(testPos * kRunsPerTest + k);
    const std::optional<TInterval> run = RunInterval(result.Run(key), spread);
    // A sum over the other runs would understate the total, so one run without an interval leaves
    // the test without one.
    if (!run) {
      return std::nullopt;
    }
    total.Low += RunScore(run->Low, key.Radius, key.Temporal);
    total.High += RunScore(run->High, key.Radius, key.Temporal);
  }
  // Finite ends can still add up to an infinite one, so the sum is checked again.
  return Stated(total);
}
