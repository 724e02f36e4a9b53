// SPDX-License-Identifier: Apache-2.0
// The noise a configuration (adapter, frame size, schedule) is known to have: how far one
// sweep's rate of a run, or one sweep's geometric mean, strays from sweep to sweep, as the
// standard deviation of its logarithm (about the relative spread for small values).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

enum class TNoiseSource {
  History,  // earlier sweeps of the same configuration
  Samples,  // the two sides' samples, wider than the floor
  Floor,    // the floor: the samples were steadier than sweeps of this machine are
};

struct TNoise {
  double Fraction = 0.0;
  TNoiseSource Source = TNoiseSource::Floor;
};

// Sweeps of the same configuration it takes to learn its noise from them.
inline constexpr size_t kMinHistorySweeps = 5;

// The least noise assumed without a history. A run's four samples are taken within
// seconds and do not see the machine drift over a minute, which moves this 2-core
// machine's rates by several percent between two sweeps back to back.
inline constexpr double kRunNoiseFloor = 0.03;
inline constexpr double kSweepNoiseFloor = 0.03;

// The noise of a ratio of two sweeps' rates, seen across the runs of one comparison: the
// robust spread (1.4826 times the median absolute deviation) of the runs' log ratios. A real
// change moves many runs alike and leaves their spread about the median as it was, while the
// machine's drift between and within the sweeps shows in it.
double RatioSpread(std::span<const double> ratios);

// A run's noise: from its rates in earlier sweeps when there are enough (their robust spread
// of logarithms); else the largest of the floor, either side's standard deviation of its
// samples' logarithms, and the comparison's ratio spread over the square root of 2.
TNoise RunNoise(std::span<const double> historyRates, std::span<const double> baselineSamples,
                std::span<const double> currentSamples, double ratioSpread);

// A sweep's noise: from earlier sweeps when there are enough (each one's deviation, the mean
// over runs of the logarithm of its rate against that run's median, and their robust
// spread; each holds the rates of the `runs` runs in the same order); else the larger of the
// floor and the ratio spread over the square root of 2 and of the number of runs.
TNoise SweepNoise(std::span<const std::vector<double>> historySweepRates, double ratioSpread,
                  size_t runs);

const char* NoiseSourceName(TNoiseSource source);  // "history", "samples", "floor"
