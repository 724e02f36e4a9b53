// SPDX-License-Identifier: Apache-2.0
// The noise a configuration (adapter, frame size, schedule) is known to have: how far one
// sweep's rate of a run, or one sweep's geometric mean, strays from sweep to sweep, as the
// standard deviation of its logarithm (about the relative spread for small values).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "interval.h"

enum class TNoiseSource {
  History,  // earlier sweeps of the same configuration
  Samples,  // the two sides' samples, wider than the floor
  // The machine's calibration moved between the sweeps, the rates not with it: the machine
  // was no steadier than that move.
  Calibration,
  Floor,  // the floor: the samples were steadier than sweeps of this machine are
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

// How far the device's own speed, measured before each run on fixed frames, and the rates of
// a whole sweep part ways, one standard deviation of a sweep. On ten A/A pairs of short
// sweeps of the CPU device on this 2-core machine, three pairs' calibrations moved by 9 to 13%
// while their rates stayed within 4%; the pairs' geometric means over the calibrations
// spread by 6.8% (4.8% a sweep), of which this is about what the sweep floor leaves. Neither
// a sweep's blocks nor a robust spread over stored sweeps sees it: it moves a whole sweep,
// and only a few sweeps.
inline constexpr double kDeviceSpeedMismatch = 0.035;

// The noise of a ratio of two sweeps' rates, seen across the runs of one comparison: the
// robust spread (1.4826 times the median absolute deviation) of the runs' log ratios. A real
// change moves many runs alike and leaves their spread about the median as it was, while the
// machine's drift between and within the sweeps shows in it.
double RatioSpread(std::span<const double> ratios);

// The fewest runs whose ratio spread is read as their group's own.
inline constexpr size_t kMinGroupRuns = 6;

// Whether the calibrations follow the rates, run by run: each run's rate ratio, once its
// calibration ratio is taken out, scatters no more across the runs (by RatioSpread) than
// before. On a loaded machine the short calibration can move by half while the rates stay;
// then it measured the scheduler's whim, not the speed the runs had.
bool CalibrationFollowsRates(std::span<const double> ratios, std::span<const double> machineRatios);

// A run's noise, never below the floor nor the sweep's noise (a drift of the whole sweep
// moves each of its runs as far): from its rates in earlier sweeps when there are enough
// (their robust spread of logarithms); else from either side's standard deviation of its
// samples' logarithms and the comparison's ratio spread over the square root of 2.
TNoise RunNoise(std::span<const double> historyRates, std::span<const double> baselineSamples,
                std::span<const double> currentSamples, double ratioSpread, double sweepNoise);

// Runs measured close together share the machine's drift: the standard error of the mean
// log ratio is taken from the means of this many blocks of neighbouring runs, not from the
// runs as if each were on its own.
inline constexpr size_t kDriftBlocks = 6;

// The standard error of the mean of the ratios' logarithms by block means: the ratios in the
// order the runs were measured, cut into kDriftBlocks blocks of neighbours (fewer when there
// are fewer runs), the standard deviation of the blocks' mean logarithms over the square root
// of their count; 0 for a single block.
double BlockMeanError(std::span<const double> ratios);

// For each run, the median of the machine's ratios in its block of neighbouring runs (the
// blocks of BlockMeanError): where the machine was while the run ran, seen a few runs at a
// time so that one calibration's stray reading weighs little.
std::vector<double> BlockMachineMedians(std::span<const double> machineRatios);

// A sweep's noise, never below the floor nor the block-mean error of this comparison's ratios
// (in the runs' measured order) over the square root of 2: from earlier sweeps when there are
// enough (each one's deviation, the mean over runs of the logarithm of its rate against that
// run's median, and their robust spread; each holds the rates of the judged runs in the same
// order); else from those two and `machineDrift`, the logarithm of how far the machine's
// calibration moved between the two sweeps without the rates following it, taken as one
// standard deviation of a ratio of two sweeps (so over the square root of 2).
TNoise SweepNoise(std::span<const std::vector<double>> historySweepRates,
                  std::span<const double> ratios, double machineDrift);

// How far the machine's own speed strayed over one sweep: the robust spread of the
// logarithms of its runs' calibrations (0 with fewer than two). The machine strays as far
// between two sweeps as within one, and a run's rate strays with it.
double CalibrationSpread(std::span<const double> calibrations);

// The standard normal quantile of the two-sided 95% level.
inline constexpr double kPredictionZ = 1.96;

// Where the next sweep's value of a quantity falls, at 95%, from this sweep's `value` and
// the quantity's noise from sweep to sweep: value times or over exp(1.96 sqrt(2) noise), as
// the difference of two sweeps' logarithms has twice the variance of one.
TInterval NextSweepInterval(double value, double noise);

// A run's noise from sweep to sweep as its own sweep shows it: its own, the largest of the
// floor, the sweep's calibration spread and the standard deviation of its samples'
// logarithms, together with a shift of the whole sweep by the sweep floor (added as
// independent variances). One sweep cannot see how far the machine will have moved by the
// next: ten sweeps of this machine back to back moved as a whole by about 5%.
double StandaloneRunNoise(std::span<const double> sampleRates, double calibrationSpread);

// The half-width, as a part of the rate, of the narrowest interval a run of one sweep gets:
// that of a run whose samples and calibrations strayed no further than the floors.
double SteadyRunBand();

// "history", "samples", "calibration", "floor"
const char* NoiseSourceName(TNoiseSource source);
