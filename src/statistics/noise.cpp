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

// The sample deviation, dividing by one less than the count. Fewer than two values show no scatter
// and give 0, which leaves the decision to the other terms or the floor in the callers' maximum.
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

// Values in the order the runs were measured, cut into kDriftBlocks blocks of neighbours
// (fewer when there are fewer values).
template <typename T>
std::vector<std::span<T>> DriftBlocks(std::span<T> values) {
  // Capped at the number of values so that no block is empty: the callers take a mean or a median
  // of each.
  const size_t blocks = std::min(kDriftBlocks, values.size());
  std::vector<std::span<T>> cut;
  for (size_t block = 0; block < blocks; ++block) {
    // Each block begins where the one before ended, so no value is lost or shared when the
    // division leaves a remainder: 10 values in 4 blocks are cut at 0, 2, 5, 7 and 10.
    const size_t begin = block * values.size() / blocks;
    const size_t end = (block + 1) * values.size() / blocks;
    cut.push_back(values.subspan(begin, end - begin));
  }
  return cut;
}

}  // namespace

// Taken over logarithms, so that a ratio of 2 and one of 0.5 lie equally far from 1.
double RatioSpread(std::span<const double> ratios) {
  return ratios.empty() ? 0.0 : RobustSpread(Logs(ratios));
}

bool CalibrationFollowsRates(std::span<const double> ratios,
                             std::span<const double> machineRatios) {
  // Each run's ratio with the machine's own change divided out: a run at 0.90 while the machine
  // was at 0.90 leaves 1. Both spans must hold the same runs in the same order.
  std::vector<double> rest;
  for (size_t run = 0; run < ratios.size(); ++run) {
    rest.push_back(ratios[run] / machineRatios[run]);
  }
  // A calibration alike in every run takes out no scatter: equal, up to rounding.
  return RatioSpread(rest) <= RatioSpread(ratios) + 1e-12;
}

TNoise RunNoise(std::span<const double> historyRates, std::span<const double> baselineSamples,
                std::span<const double> currentSamples, double ratioSpread, double sweepNoise) {
  if (historyRates.size() >= kMinHistorySweeps) {
    // A spread of five to ten values can be small by chance; the run strays at least as far
    // as its sweep does.
    return {std::max({RobustSpread(Logs(historyRates)), sweepNoise, kRunNoiseFloor}),
            TNoiseSource::History};
  }
  // A ratio carries the noise of both its sweeps, whose variances add, so one sweep's share is the
  // spread over the root of 2: 0.028 between two sweeps is about 0.02 for each.
  return AtLeastFloor(
      std::max({StandardDeviation(Logs(baselineSamples)), StandardDeviation(Logs(currentSamples)),
                ratioSpread / std::sqrt(2.0), sweepNoise}),
      kRunNoiseFloor);
}

// The standard error of the mean log ratio, judged by how far the means of neighbouring runs'
// blocks differ. A slow drift moves whole blocks and so shows here, where treating each run as
// independent would understate it. A single ratio gives 0.
double BlockMeanError(std::span<const double> ratios) {
  const std::vector<double> logs = Logs(ratios);
  std::vector<double> means;
  for (const std::span<const double> block : DriftBlocks<const double>(logs)) {
    double sum = 0.0;
    for (const double value : block) {
      sum += value;
    }
    means.push_back(sum / static_cast<double>(block.size()));
  }
  return StandardDeviation(means) / std::sqrt(static_cast<double>(means.size()));
}

std::vector<double> BlockMachineMedians(std::span<const double> machineRatios) {
  std::vector<double> medians(machineRatios.size());
  const std::vector<std::span<const double>> machineBlocks = DriftBlocks(machineRatios);
  // Both spans have the same length and so are cut at the same places. These blocks are views into
  // `medians`, so filling one writes the result: every run gets the median of its own block.
  const std::vector<std::span<double>> medianBlocks = DriftBlocks<double>(medians);
  for (size_t block = 0; block < medianBlocks.size(); ++block) {
    std::ranges::fill(medianBlocks[block], Median(machineBlocks[block]));
  }
  return medians;
}

TNoise SweepNoise(std::span<const std::vector<double>> historySweepRates,
                  std::span<const double> ratios, double machineDrift) {
  const size_t runs = ratios.size();
  // The error is that of a ratio between two sweeps; over the root of 2 it is the share of one.
  const double blocks = BlockMeanError(ratios) / std::sqrt(2.0);
  if (historySweepRates.size() < kMinHistorySweeps) {
    const double drift = std::abs(machineDrift) / std::sqrt(2.0);
    // The calibration is named as the source only when its drift exceeds both the blocks' error
    // and the floor. A machine drift of 0.04 counts as about 0.028 here.
    if (drift > std::max(blocks, kSweepNoiseFloor)) {
      return {drift, TNoiseSource::Calibration};
    }
    return AtLeastFloor(blocks, kSweepNoiseFloor);
  }
  // Each run's usual level over the history. Subtracting it below lets fast and slow runs weigh
  // alike. Every history sweep must hold a rate for each run, in the order of `ratios`.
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
    // The mean deviation is the shift a sweep's runs have in common: a sweep 2% above the medians
    // in every run gives about 0.02, while runs straying up and down by equal amounts cancel to 0.
    double sum = 0.0;
    for (size_t run = 0; run < runs; ++run) {
      sum += std::log(sweep[run]) - runMedians[run];
    }
    deviations.push_back(sum / static_cast<double>(runs));
  }
  // As for a run: a few sweeps can agree by chance more closely than these two sweeps did.
  return {std::max({RobustSpread(deviations), blocks, kSweepNoiseFloor}), TNoiseSource::History};
}

double CalibrationSpread(std::span<const double> calibrations) {
  return calibrations.size() < 2 ? 0.0 : RobustSpread(Logs(calibrations));
}

TInterval NextSweepInterval(double value, double noise) {
  // The next sweep and this one both stray, hence the root of 2. The noise is on a logarithmic
  // scale, so the band is a factor: at 1.05, a value of 100 gives about 95.2 to 105.
  const double band = std::exp(kPredictionZ * std::sqrt(2.0) * noise);
  return {value / band, value * band};
}

double StandaloneRunNoise(std::span<const double> sampleRates, double calibrationSpread) {
  // The sweep's shift and the run's own scatter are taken as independent and added in squares, as
  // 3 and 4 make 5. Of the run's own estimates only the largest counts, so that one disturbance is
  // not added twice.
  return std::hypot(kSweepNoiseFloor, std::max({kRunNoiseFloor, calibrationSpread,
                                                StandardDeviation(Logs(sampleRates))}));
}

double SteadyRunBand() {
  // With no samples and no calibration spread only the two floors remain, so this is the narrowest
  // band a standalone run can have, as a fraction of its rate: a high end of 1.05 gives 0.05.
  return NextSweepInterval(1.0, StandaloneRunNoise({}, 0.0)).High - 1.0;
}

const char* NoiseSourceName(TNoiseSource source) {
  switch (source) {
    case TNoiseSource::History:
      return "history";
    case TNoiseSource::Samples:
      return "samples";
    case TNoiseSource::Calibration:
      return "calibration";
    case TNoiseSource::Floor:
      return "floor";
  }
  return "";
}
