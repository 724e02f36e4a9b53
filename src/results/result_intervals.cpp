// SPDX-License-Identifier: Apache-2.0
#include "result_intervals.h"

#include <cmath>
#include <vector>

#include "bootstrap.h"
#include "report_format.h"

namespace {

std::vector<double> SampleRates(const TRunResult& run) {
  std::vector<double> rates;
  rates.reserve(run.SamplesDone);
  for (int32_t i = 0; i < run.SamplesDone; ++i) {
    rates.push_back(run.Samples[i].Rate());
  }
  return rates;
}

}  // namespace

std::string IntervalMethod() {
  const double level = TBootstrapSettings{}.Level;
  return "bootstrap over samples, " + std::to_string(std::lround(100.0 * level)) + "%";
}

std::optional<TInterval> RunRateInterval(const TRunResult& run) {
  if (run.Status != TRunStatus::Measured || run.SamplesDone == 0) {
    return std::nullopt;
  }
  return BestSampleInterval(SampleRates(run));
}

std::optional<TInterval> TestTotalInterval(const TSweepResult& result, int32_t testPos) {
  if (!result.TestComplete(testPos)) {
    return std::nullopt;
  }
  std::vector<TRunKey> keys;
  std::vector<std::vector<double>> sampleRates;
  for (int32_t k = 0; k < kRunsPerTest; ++k) {
    const TRunKey key = result.Plan.Run(testPos * kRunsPerTest + k);
    if (result.Run(key).SamplesDone == 0) {
      return std::nullopt;
    }
    keys.push_back(key);
    sampleRates.push_back(SampleRates(result.Run(key)));
  }
  return TotalInterval(sampleRates, [&](std::span<const double> bestRates) {
    double total = 0.0;
    for (size_t k = 0; k < keys.size(); ++k) {
      total += RunScore(bestRates[k], keys[k].Radius, keys[k].Temporal);
    }
    return total;
  });
}
