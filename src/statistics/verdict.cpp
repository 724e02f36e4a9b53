// SPDX-License-Identifier: Apache-2.0
// The rules of the verdicts.
#include "verdict.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The relative change a ratio of two sweeps' values must exceed to stand out of the noise,
// and at least the tolerance.
double Threshold(const TNoise& noise, double widths, double tolerance) {
  return std::max(tolerance, 1.0 - 1.0 / NoiseBand(noise, widths));
}

TInterval Widened(TInterval interval, double value, const TNoise& noise, double widths) {
  const double band = NoiseBand(noise, widths);
  return {std::min(interval.Low, value / band), std::max(interval.High, value * band)};
}

// The outcome of a ratio once it was found significant in its direction.
TOutcome Direction(double ratio, bool significantlyLower, bool significantlyHigher,
                   double threshold) {
  if (significantlyLower && ratio <= 1.0 - threshold) {
    return TOutcome::Slower;
  }
  if (significantlyHigher && ratio >= 1.0 / (1.0 - threshold)) {
    return TOutcome::Faster;
  }
  return TOutcome::WithinNoise;
}

// Whether the machine's own change accounts for a rate's change: it moved the same way and
// what is left of the ratio once the machine's change is taken out is within the threshold.
bool MachineExplains(TOutcome outcome, double ratio, const std::optional<double>& machineRatio,
                     double threshold) {
  if (outcome == TOutcome::WithinNoise || !machineRatio) {
    return false;
  }
  const double rest = ratio / *machineRatio;
  return outcome == TOutcome::Slower ? *machineRatio < 1.0 && rest > 1.0 - threshold
                                     : *machineRatio > 1.0 && rest < 1.0 / (1.0 - threshold);
}

// The share of the machine other processes took on the side that measured low, when it
// exceeds the other side's by kBusierShare (a side without the evidence counts as quiet).
std::optional<double> BusyExplains(TOutcome outcome, const TRunSide& baseline,
                                   const TRunSide& current) {
  if (outcome == TOutcome::WithinNoise) {
    return std::nullopt;
  }
  const TRunSide& low = outcome == TOutcome::Slower ? current : baseline;
  const TRunSide& high = outcome == TOutcome::Slower ? baseline : current;
  if (!low.OtherShare || *low.OtherShare < high.OtherShare.value_or(0.0) + kBusierShare) {
    return std::nullopt;
  }
  return low.OtherShare;
}

// A run's own calibration of the device's work strays by a few percent; the median of its
// neighbours' is where the machine was while it ran. A change that either made as well is
// the machine's.
void ExplainByNeighbours(TRunVerdict& verdict, double neighbours, const TVerdictRules& rules) {
  const double threshold = Threshold(verdict.Noise, rules.NoiseWidths, rules.Tolerance);
  if (!verdict.MachineExplains &&
      MachineExplains(verdict.Outcome, verdict.Ratio, neighbours, threshold)) {
    verdict.Outcome = TOutcome::WithinNoise;
    verdict.MachineRatio = neighbours;
    verdict.MachineExplains = true;
  }
}

// Each run's ratio spread: over every run, or over its group's where that is wider and the
// group has kMinGroupRuns runs. Some groups stray further than the rest between sweeps (on
// the CPU device the passes of t = 0, which upload a frame for each frame of work, by twice
// as much as the longest), and the spread over every run is mostly the others'.
std::vector<double> GroupSpreads(std::span<const TRunSide> sides, std::span<const double> ratios) {
  std::map<int, std::vector<double>> groups;
  for (size_t run = 0; run < ratios.size(); ++run) {
    groups[sides[run].Group].push_back(ratios[run]);
  }
  const double all = RatioSpread(ratios);
  std::map<int, double> groupSpreads;
  for (const auto& [group, members] : groups) {
    groupSpreads[group] =
        members.size() >= kMinGroupRuns ? std::max(all, RatioSpread(members)) : all;
  }
  std::vector<double> spreads;
  for (size_t run = 0; run < ratios.size(); ++run) {
    spreads.push_back(groupSpreads[sides[run].Group]);
  }
  return spreads;
}

// (best - worst) / best of a side's samples.
double Spread(std::span<const double> rates) {
  const auto [worst, best] = std::minmax_element(rates.begin(), rates.end());
  return (*best - *worst) / *best;
}

std::string Percent(double fraction) {
  return std::to_string(static_cast<int>(std::lround(100.0 * fraction))) + "%";
}

// "the machine was 18% slower"
std::string MachineText(double machineRatio) {
  return "the machine was " + Percent(std::abs(1.0 - machineRatio)) +
         (machineRatio < 1.0 ? " slower" : " faster");
}

}  // namespace

TRunVerdict JudgeRun(const TRunSide& baseline, const TRunSide& current, const TNoise& noise,
                     const TVerdictRules& rules) {
  TRunVerdict verdict;
  verdict.Noise = noise;
  verdict.Ratio = Best(current.SampleRates) / Best(baseline.SampleRates);
  const std::vector<double> base[] = {baseline.SampleRates};
  const std::vector<double> now[] = {current.SampleRates};
  verdict.RatioInterval = Widened(GeometricMeanRatioInterval(base, now, rules.Bootstrap),
                                  verdict.Ratio, noise, rules.NoiseWidths);
  verdict.Rank = MannWhitney(baseline.SampleRates, current.SampleRates);
  const double threshold = Threshold(noise, rules.NoiseWidths, rules.Tolerance);
  if (verdict.Rank.SmallestP < rules.Significance) {
    verdict.Detectable =
        std::max({threshold, Spread(baseline.SampleRates), Spread(current.SampleRates)});
  }
  verdict.Outcome = Direction(verdict.Ratio, verdict.Rank.PLower < rules.Significance,
                              verdict.Rank.PHigher < rules.Significance, threshold);
  if (baseline.Calibration && current.Calibration) {
    verdict.MachineRatio = *current.Calibration / *baseline.Calibration;
  }
  verdict.MachineExplains =
      MachineExplains(verdict.Outcome, verdict.Ratio, verdict.MachineRatio, threshold);
  if (!verdict.MachineExplains) {
    verdict.BusyShare = BusyExplains(verdict.Outcome, baseline, current);
  }
  if (verdict.MachineExplains || verdict.BusyShare) {
    verdict.Outcome = TOutcome::WithinNoise;
  }
  return verdict;
}

TSweepVerdict JudgeSweep(std::span<const TRunSide> baseline, std::span<const TRunSide> current,
                         const TNoise& noise, const std::optional<TNoise>& overMachine,
                         const TVerdictRules& rules) {
  TSweepVerdict verdict;
  verdict.Noise = noise;
  std::vector<std::vector<double>> baseRates;
  std::vector<std::vector<double>> currentRates;
  std::vector<double> ratios;
  std::vector<double> machineRatios;
  for (size_t run = 0; run < baseline.size(); ++run) {
    baseRates.push_back(baseline[run].SampleRates);
    currentRates.push_back(current[run].SampleRates);
    ratios.push_back(Best(current[run].SampleRates) / Best(baseline[run].SampleRates));
    if (baseline[run].Calibration && current[run].Calibration) {
      machineRatios.push_back(*current[run].Calibration / *baseline[run].Calibration);
    }
  }
  verdict.GeometricMean = GeometricMean(ratios);
  // Two-sided at twice the one-sided significance: each end is a one-sided test.
  TBootstrapSettings settings = rules.Bootstrap;
  settings.Level = 1.0 - 2.0 * rules.Significance;
  const TInterval samples = GeometricMeanRatioInterval(baseRates, currentRates, settings);
  verdict.Interval = Widened(samples, verdict.GeometricMean, noise, rules.SweepNoiseWidths);
  verdict.Detectable = Threshold(noise, rules.SweepNoiseWidths, rules.Tolerance);
  verdict.Outcome = Direction(verdict.GeometricMean, (samples.High < 1.0), (samples.Low > 1.0),
                              verdict.Detectable);
  if (!machineRatios.empty()) {
    verdict.MachineRatio = Median(machineRatios);
  }
  verdict.MachineExplains = MachineExplains(verdict.Outcome, verdict.GeometricMean,
                                            verdict.MachineRatio, verdict.Detectable);
  if (verdict.MachineExplains) {
    verdict.Outcome = TOutcome::WithinNoise;
  }
  if (!overMachine || machineRatios.size() != ratios.size()) {
    return verdict;
  }
  verdict.OverMachineNoise = overMachine;
  // The device's own speed and its rates part ways as whole sweeps now and then, so the mean
  // over it is the noisier of the two: it only finds what the rates alone hid.
  if (verdict.Outcome == TOutcome::WithinNoise && !verdict.MachineExplains) {
    const double machine = *verdict.MachineRatio;
    verdict.Outcome = Direction(verdict.GeometricMean / machine, (samples.High / machine < 1.0),
                                (samples.Low / machine > 1.0),
                                Threshold(*overMachine, rules.SweepNoiseWidths, rules.Tolerance));
  }
  return verdict;
}

TComparisonVerdicts JudgeComparison(std::span<const TRunSide> baseline,
                                    std::span<const TRunSide> current, const THistory& history,
                                    TCalibrationKind calibration, const TVerdictRules& rules) {
  std::vector<double> ratios;
  std::vector<double> machineRatios;
  for (size_t run = 0; run < baseline.size(); ++run) {
    ratios.push_back(Best(current[run].SampleRates) / Best(baseline[run].SampleRates));
    if (baseline[run].Calibration && current[run].Calibration) {
      machineRatios.push_back(*current[run].Calibration / *baseline[run].Calibration);
    }
  }
  const bool followed =
      machineRatios.size() < ratios.size() || CalibrationFollowsRates(ratios, machineRatios);
  const std::vector<double> spreads = GroupSpreads(baseline, ratios);
  const TNoise sweepNoise =
      SweepNoise(history.Rates, ratios, followed ? 0.0 : std::log(Median(machineRatios)));
  TComparisonVerdicts verdicts;
  std::vector<double> runHistory;
  for (size_t run = 0; run < baseline.size(); ++run) {
    runHistory.clear();
    for (const std::vector<double>& sweep : history.Rates) {
      runHistory.push_back(sweep[run]);
    }
    const TNoise noise = RunNoise(runHistory, baseline[run].SampleRates, current[run].SampleRates,
                                  spreads[run], sweepNoise.Fraction);
    verdicts.Runs.push_back(JudgeRun(baseline[run], current[run], noise, rules));
  }
  if (calibration == TCalibrationKind::Device && machineRatios.size() == ratios.size()) {
    // The device's own work is read where it follows the rates block by block, so that
    // taking it out leaves the sweep's drift no larger (up to rounding, for a calibration
    // alike in every run). On a busy machine its short calibrations can read a quarter low
    // or high while the rates stay, and then it is not. Where it is read, its move is the
    // machine's, named or taken out, and not also noise of the rates.
    const std::vector<double> blockMachine = BlockMachineMedians(machineRatios);
    std::vector<double> overMachine;
    for (size_t run = 0; run < ratios.size(); ++run) {
      overMachine.push_back(ratios[run] / blockMachine[run]);
    }
    const TNoise rates = SweepNoise(history.Rates, ratios, 0.0);
    const TNoise left = SweepNoise(history.OverMachine, overMachine, 0.0);
    if (left.Fraction <= rates.Fraction + 1e-12) {
      for (size_t run = 0; run < ratios.size(); ++run) {
        ExplainByNeighbours(verdicts.Runs[run], blockMachine[run], rules);
      }
      const TNoise overMachineNoise{std::hypot(left.Fraction, kDeviceSpeedMismatch), left.Source};
      verdicts.Sweep = JudgeSweep(baseline, current, rates, overMachineNoise, rules);
      return verdicts;
    }
  }
  if (followed) {
    verdicts.Sweep = JudgeSweep(baseline, current, sweepNoise, std::nullopt, rules);
    return verdicts;
  }
  // The calibrations' mean says nothing of the machine the rates ran on when the rates did
  // not follow them. A run keeps its own: a run judged slower whose calibration fell as far
  // had the machine taken from it, as a burst of other work does.
  std::vector<TRunSide> blindBaseline(baseline.begin(), baseline.end());
  std::vector<TRunSide> blindCurrent(current.begin(), current.end());
  for (size_t run = 0; run < baseline.size(); ++run) {
    blindBaseline[run].Calibration.reset();
    blindCurrent[run].Calibration.reset();
  }
  verdicts.Sweep = JudgeSweep(blindBaseline, blindCurrent, sweepNoise, std::nullopt, rules);
  return verdicts;
}

double NoiseBand(const TNoise& noise, double widths) {
  return std::exp(widths * std::sqrt(2.0) * noise.Fraction);
}

const char* OutcomeName(TOutcome outcome) {
  switch (outcome) {
    case TOutcome::Faster:
      return "faster";
    case TOutcome::Slower:
      return "slower";
    case TOutcome::WithinNoise:
      return "within noise";
  }
  return "";
}

std::string VerdictText(TOutcome outcome, bool machineExplains,
                        const std::optional<double>& machineRatio) {
  std::string text = OutcomeName(outcome);
  if (machineExplains && machineRatio) {
    text += ": " + MachineText(*machineRatio) + ", not the device";
  }
  return text;
}

std::string RunVerdictText(const TRunVerdict& verdict) {
  if (verdict.BusyShare) {
    return std::string(OutcomeName(verdict.Outcome)) +
           ": the machine was busy (other processes used " + Percent(*verdict.BusyShare) +
           " of the processor)";
  }
  return VerdictText(verdict.Outcome, verdict.MachineExplains, verdict.MachineRatio);
}

std::string SweepVerdictText(const TSweepVerdict& verdict) {
  std::string text = VerdictText(verdict.Outcome, verdict.MachineExplains, verdict.MachineRatio);
  // A move under half a percent is not worth a word.
  if (verdict.OverMachineNoise && verdict.Outcome != TOutcome::WithinNoise &&
      std::abs(1.0 - *verdict.MachineRatio) >= 0.005) {
    text += "; " + MachineText(*verdict.MachineRatio);
  }
  return text;
}

std::string DetectableText(double detectable) {
  return "on this machine a slowdown under " + Percent(detectable) + " cannot be told from noise";
}
