// SPDX-License-Identifier: Apache-2.0
// Whether a sweep is faster or slower than a baseline, or within noise, per run and per
// sweep. "Slower" needs all of: a significant test on the measured values, a change
// beyond the configuration's known noise, and at least the tolerance. A change the
// machine's own calibration made as well is named as the machine's, not the device's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bootstrap.h"
#include "interval.h"
#include "noise.h"
#include "rank_test.h"

enum class TOutcome { Faster, Slower, WithinNoise };

struct TVerdictRules {
  double Tolerance = 0.05;     // the smallest change worth reporting, as a fraction
  double Significance = 0.05;  // one-sided
  // A run's change must exceed this many standard deviations of the noise of a ratio of
  // two sweeps (the known noise times the square root of 2): three, as a sweep judges each
  // of its 36 runs and a verdict for each should hold.
  double NoiseWidths = 3.0;
  // The sweep's geometric mean is one judgement, but its noise is known from a few values
  // (six block means, or five to ten earlier sweeps): 2.5 widths, about Student's t at
  // 97.5% for five degrees of freedom.
  double SweepNoiseWidths = 2.5;
  TBootstrapSettings Bootstrap;
};

// What the calibrations measured.
enum class TCalibrationKind {
  // Fixed work apart from the device: the machine's speed, which the device's rates may or
  // may not follow.
  Machine,
  // The device's own work, by the same build on both sides: the device's rates move with
  // it as far, so the device's own change is the rates' change over the calibration's.
  Device,
};

// One run on one side: its samples' rates, the calibration taken before it, the share of
// the machine's processor time other processes used during its samples, and its group:
// runs of one group have passes alike in what they do besides the kernel's work (the
// runs of one temporal radius t upload a frame a pass for 2t + 1 frames of work).
struct TRunSide {
  std::vector<double> SampleRates;
  std::optional<double> Calibration;  // steps per second
  std::optional<double> OtherShare;   // 0..1
  int Group = 0;
};

// Other processes taking this much more of the machine's processor time on one side than on
// the other account for a run's change. A pass on every processor loses far more than that
// share when a few of its threads wait for one (a fifth of a run's rate went while other
// processes kept one of 15 processors busy), so no size of the change is read from it.
inline constexpr double kBusierShare = 0.05;

struct TRunVerdict {
  TOutcome Outcome = TOutcome::WithinNoise;
  double Ratio = 1.0;  // current best / baseline best
  // Bootstrap over both sides' samples, widened to at least the known noise either way.
  TInterval RatioInterval;
  TRankTest Rank;
  TNoise Noise;
  // The smallest slowdown, as a fraction, these values could have told from noise: the
  // tolerance, the noise band, and the samples' own spread, whichever is largest; nothing
  // when the sample counts cannot reach significance at all.
  std::optional<double> Detectable;
  std::optional<double> MachineRatio;  // current calibration / baseline calibration
  // The rates changed beyond noise, but the machine's calibration changed by as much: the
  // outcome is WithinNoise and MachineRatio says how the machine moved.
  bool MachineExplains = false;
  // The rates changed beyond noise, but other processes took at least kBusierShare more of
  // the machine on the side that measured low: the outcome is WithinNoise and this is
  // their share there.
  std::optional<double> BusyShare;
};

TRunVerdict JudgeRun(const TRunSide& baseline, const TRunSide& current, const TNoise& noise,
                     const TVerdictRules& rules = {});

struct TSweepVerdict {
  TOutcome Outcome = TOutcome::WithinNoise;
  double GeometricMean = 1.0;  // of the runs' ratios
  TInterval Interval;          // bootstrap over every run's samples, widened to the known noise
  TNoise Noise;
  double Detectable = 0.0;  // the smallest slowdown of the geometric mean it could tell
  // The median of the runs' calibration ratios: a few calibrations that got one processor's
  // share instead of two (the short loops then read half) leave it where the machine was.
  std::optional<double> MachineRatio;
  bool MachineExplains = false;
  // Set when the calibration was the device's own work: the noise of the geometric mean
  // over the machine's ratio, against which a change the rates alone do not show (a
  // slowdown a faster machine hid) is found.
  std::optional<TNoise> OverMachineNoise;
};

// The runs measured on both sides, paired by position; at least one. The geometric mean is
// judged against `noise`, and a change the machine's ratio made as well is named as the
// machine's. With `overMachine` (calibrations of the device's own work on every run), a
// mean within noise is judged once more over the machine's ratio, against that noise.
TSweepVerdict JudgeSweep(std::span<const TRunSide> baseline, std::span<const TRunSide> current,
                         const TNoise& noise, const std::optional<TNoise>& overMachine = {},
                         const TVerdictRules& rules = {});

struct TComparisonVerdicts {
  std::vector<TRunVerdict> Runs;  // in the order of the sides' runs
  TSweepVerdict Sweep;
};

// Earlier sweeps of the configuration being compared, each the rates of the judged runs in
// their order.
struct THistory {
  std::vector<std::vector<double>> Rates;
  // For calibrations of the device's own work: those of the sweeps that have them by the
  // same build, each rate over its run's calibration.
  std::vector<std::vector<double>> OverMachine;
};

// Both sides' measured runs paired by position (at least one), with the noise of each run
// and of the sweep learned from the history when there are enough sweeps in it, else from
// the two sides: a run's noise then allows for the spread of the ratios over every run and
// over the runs of its group when there are kMinGroupRuns of them. A calibration of the machine is
// read by the sweep's verdict only where it follows the rates run by run (CalibrationFollowsRates).
// One of the device's own work is read as well where taking it out leaves the sweep's drift no
// larger: the mean over it is then judged against what is left of the drift once each block of
// neighbouring runs is taken over its calibrations' median (or once each earlier sweep's rates are
// taken over theirs) together with kDeviceSpeedMismatch. Each run's verdict weighs its own
// calibration, and where the device's own work is read, the median of its block's as well.
TComparisonVerdicts JudgeComparison(std::span<const TRunSide> baseline,
                                    std::span<const TRunSide> current, const THistory& history,
                                    TCalibrationKind calibration, const TVerdictRules& rules = {});

// The factor a ratio of two sweeps strays by within `widths` of `noise` (the noise of a
// ratio is the known noise times the square root of 2): a ratio inside 1 / band .. band
// is noise.
double NoiseBand(const TNoise& noise, double widths);

const char* OutcomeName(TOutcome outcome);  // "faster", "slower", "within noise"

// "slower", "within noise: the machine was 18% slower, not the device", ...
std::string VerdictText(TOutcome outcome, bool machineExplains,
                        const std::optional<double>& machineRatio);

// VerdictText, or with a busy side "within noise: the machine was busy (other processes
// used 14% of the processor)".
std::string RunVerdictText(const TRunVerdict& verdict);

// VerdictText, and for a verdict on the mean over the machine's ratio that is not within
// noise, how the machine moved (by a percent or more): "slower; the machine was 6% faster"
std::string SweepVerdictText(const TSweepVerdict& verdict);

// "on this machine a slowdown under 12% cannot be told from noise"
std::string DetectableText(double detectable);
