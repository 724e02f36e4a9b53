// SPDX-License-Identifier: Apache-2.0
// Estimating a configuration's noise from its history or its samples.
#include "noise.h"

#include <algorithm>
#include <cmath>

#include "bootstrap.h"

namespace {

// 1.4826 * MAD: the standard deviation for normal values, robust to a stray sweep.
double RobustSpread(std::span<const double> values) {
  const double centre = Median(values);
  std::vector<double> deviations;
  for (const double value : values) {
    deviations.push_back(std::abs(value - centre));
  }
  return 1.4826 * Median(deviations);
}

std::vector<double> Logs(std::span<const double> values) {
  std::vector<double> logs;
  for (const double value : values) {
    logs.push_back(std::log(value));
  }
  return logs;
}

double StandardDeviation(std::span<const double> values) {
  if (values.size() < 2) {
    return 0.0;
  }
  double mean = 0.0;
  for (const double value : values) {
    mean += value;
  }
  mean /= static_cast<double>(values.size());
  double squares = 0.0;
  for (const double value : values) {
    squares += (value - mean) * (value - mean);
  }
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

// The measured noise, or the floor when that is larger.
TNoise AtLeastFloor(double measured, double floor) {
  return measured > floor ? TNoise{measured, TNoiseSource::Samples}
                          : TNoise{floor, TNoiseSource::Floor};
}

}  // namespace

double RatioSpread(std::span<const double> ratios) {
  return ratios.empty() ? 0.0 : RobustSpread(Logs(ratios));
}

TNoise RunNoise(std::span<const double> historyRates, std::span<const double> baselineSamples,
                std::span<const double> currentSamples, double ratioSpread) {
  if (historyRates.size() >= kMinHistorySweeps) {
    return {RobustSpread(Logs(historyRates)), TNoiseSource::History};
  }
  return AtLeastFloor(
      std::max({StandardDeviation(Logs(baselineSamples)), StandardDeviation(Logs(currentSamples)),
                ratioSpread / std::sqrt(2.0)}),
      kRunNoiseFloor);
}

TNoise SweepNoise(std::span<const std::vector<double>> historySweepRates, double ratioSpread,
                  size_t runs) {
  if (historySweepRates.size() < kMinHistorySweeps) {
    return AtLeastFloor(
        ratioSpread / std::sqrt(2.0 * static_cast<double>(std::max<size_t>(runs, 1))),
        kSweepNoiseFloor);
  }
  std::vector<double> runMedians(runs);
  std::vector<double> rates;
  for (size_t run = 0; run < runs; ++run) {
    rates.clear();
    for (const std::vector<double>& sweep : historySweepRates) {
      rates.push_back(std::log(sweep[run]));
    }
    runMedians[run] = Median(rates);
  }
  std::vector<double> deviations;
  for (const std::vector<double>& sweep : historySweepRates) {
    double sum = 0.0;
    for (size_t run = 0; run < runs; ++run) {
      sum += std::log(sweep[run]) - runMedians[run];
    }
    deviations.push_back(sum / static_cast<double>(runs));
  }
  return {RobustSpread(deviations), TNoiseSource::History};
}

const char* NoiseSourceName(TNoiseSource source) {
  switch (source) {
    case TNoiseSource::History:
      return "history";
    case TNoiseSource::Samples:
      return "samples";
    case TNoiseSource::Floor:
      return "floor";
  }
  return "";
}
