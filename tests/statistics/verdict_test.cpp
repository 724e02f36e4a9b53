// SPDX-License-Identifier: Apache-2.0
// Verdicts on real sweeps of this machine: an A/A pair is not slower, the same pair with one
// side's rates scaled by 0.8 is, and a pair whose machine slowed down with the rates is
// named as the machine's change.
#include <gtest/gtest.h>

#include <algorithm>

#include "real_sweeps.h"
#include "verdict.h"

namespace {

std::vector<TRunSide> Side(const std::vector<std::vector<double>>& runs, double scale = 1.0,
                           std::optional<double> calibration = std::nullopt) {
  std::vector<TRunSide> sides;
  for (const std::vector<double>& samples : runs) {
    TRunSide side{samples, calibration, std::nullopt, 0};
    for (double& rate : side.SampleRates) {
      rate *= scale;
    }
    sides.push_back(std::move(side));
  }
  return sides;
}

int Count(const TComparisonVerdicts& verdicts, TOutcome outcome) {
  int count = 0;
  for (const TRunVerdict& run : verdicts.Runs) {
    count += run.Outcome == outcome ? 1 : 0;
  }
  return count;
}

TEST(Verdict, ARealAAPairIsNotSlower) {
  const TComparisonVerdicts verdicts = JudgeComparison(
      Side(real_sweeps::kFirst), Side(real_sweeps::kSecond), {}, TCalibrationKind::Machine);
  EXPECT_EQ(verdicts.Sweep.Outcome, TOutcome::WithinNoise);
  EXPECT_TRUE(verdicts.Sweep.Interval.Contains(verdicts.Sweep.GeometricMean));
  EXPECT_EQ(Count(verdicts, TOutcome::Slower), 0);
}

TEST(Verdict, TheSamePairWithRatesScaledBy08IsSlower) {
  const TComparisonVerdicts verdicts = JudgeComparison(
      Side(real_sweeps::kFirst), Side(real_sweeps::kSecond, 0.8), {}, TCalibrationKind::Machine);
  EXPECT_EQ(verdicts.Sweep.Outcome, TOutcome::Slower);
  EXPECT_LT(verdicts.Sweep.Interval.High, 1.0);
  EXPECT_FALSE(verdicts.Sweep.MachineExplains);
  // Scaling moves every ratio alike: the noise seen across runs is the A/A pair's.
  const TComparisonVerdicts same = JudgeComparison(
      Side(real_sweeps::kFirst), Side(real_sweeps::kSecond), {}, TCalibrationKind::Machine);
  EXPECT_NEAR(verdicts.Sweep.Noise.Fraction, same.Sweep.Noise.Fraction, 1e-12);
  EXPECT_EQ(Count(verdicts, TOutcome::Faster), 0);
}

TEST(Verdict, AMachineThatSlowedWithTheRatesIsNamed) {
  const TComparisonVerdicts verdicts =
      JudgeComparison(Side(real_sweeps::kSecond, 1.0, real_sweeps::kSecondCalibration),
                      Side(real_sweeps::kLoaded, 1.0, real_sweeps::kLoadedCalibration), {},
                      TCalibrationKind::Machine);
  EXPECT_LT(verdicts.Sweep.GeometricMean, 1.0 - verdicts.Sweep.Detectable);
  EXPECT_EQ(verdicts.Sweep.Outcome, TOutcome::WithinNoise);
  EXPECT_TRUE(verdicts.Sweep.MachineExplains);
  EXPECT_EQ(VerdictText(verdicts.Sweep.Outcome, verdicts.Sweep.MachineExplains,
                        verdicts.Sweep.MachineRatio),
            "within noise: the machine was 50% slower, not the device");

  // Without its calibration the same pair is a slowdown: only the calibration tells.
  const TComparisonVerdicts blind = JudgeComparison(
      Side(real_sweeps::kSecond), Side(real_sweeps::kLoaded), {}, TCalibrationKind::Machine);
  EXPECT_EQ(blind.Sweep.Outcome, TOutcome::Slower);
  // Nor does a calibration the rates did not follow run by run (on a loaded machine the short
  // calibration jumps while the rates stay); but a machine that moved by half is no steadier
  // than that, and nothing can be told.
  std::vector<TRunSide> jumpy = Side(real_sweeps::kLoaded);
  for (size_t run = 0; run < jumpy.size(); ++run) {
    jumpy[run].Calibration = real_sweeps::kLoadedCalibration * (run % 2 == 0 ? 1.6 : 1.0 / 1.6);
  }
  const TComparisonVerdicts unfollowed =
      JudgeComparison(Side(real_sweeps::kSecond, 1.0, real_sweeps::kSecondCalibration), jumpy, {},
                      TCalibrationKind::Machine);
  EXPECT_EQ(unfollowed.Sweep.Outcome, TOutcome::WithinNoise);
  EXPECT_FALSE(unfollowed.Sweep.MachineExplains);
  EXPECT_EQ(unfollowed.Sweep.Noise.Source, TNoiseSource::Calibration);
  // A run keeps its own calibration even so: a burst of other work that took 60% of one
  // run's rate took as much of its calibration.
  std::vector<TRunSide> burst = Side(real_sweeps::kSecond);
  for (size_t run = 0; run < burst.size(); ++run) {
    burst[run].Calibration = 100.0 * (run % 2 == 0 ? 1.6 : 1.0 / 1.6);
  }
  for (double& rate : burst[5].SampleRates) {
    rate *= 0.4;
  }
  *burst[5].Calibration *= 0.4;
  const TComparisonVerdicts busyRun =
      JudgeComparison(Side(real_sweeps::kFirst, 1.0, 100.0), burst, {}, TCalibrationKind::Machine);
  EXPECT_TRUE(busyRun.Runs[5].MachineExplains);
  EXPECT_EQ(busyRun.Runs[5].Outcome, TOutcome::WithinNoise);
  EXPECT_FALSE(busyRun.Sweep.MachineRatio);
  // And a machine that moved much less than the rates explains nothing.
  const TComparisonVerdicts partly =
      JudgeComparison(Side(real_sweeps::kSecond, 1.0, 100.0), Side(real_sweeps::kLoaded, 1.0, 90.0),
                      {}, TCalibrationKind::Machine);
  EXPECT_EQ(partly.Sweep.Outcome, TOutcome::Slower);
  EXPECT_FALSE(partly.Sweep.MachineExplains);
}

TEST(Verdict, AFewCalibrationsAtHalfHideNoSlowdown) {
  // One calibration in six read half, as when its two loops shared one processor; the rates
  // did not see it.
  std::vector<TRunSide> current = Side(real_sweeps::kSecond, 0.8, 100.0);
  for (size_t run = 0; run < current.size(); run += 6) {
    *current[run].Calibration = 50.0;
  }
  const TComparisonVerdicts verdicts = JudgeComparison(Side(real_sweeps::kFirst, 1.0, 100.0),
                                                       current, {}, TCalibrationKind::Machine);
  EXPECT_EQ(verdicts.Sweep.Outcome, TOutcome::Slower);
  EXPECT_NE(verdicts.Sweep.Noise.Source, TNoiseSource::Calibration);
}

// Calibrations of the device's own work: its rates move with them, so a change they hid is
// found once they are taken out, in both directions, wherever they follow the rates block by
// block. Each calibration strays by a few percent, as 30 ms of filtering does.
TEST(Verdict, TheDevicesOwnSpeedIsTakenOutWhereItFollows) {
  // `phase` moves which runs' calibrations stray high: the other half of each pair of runs.
  auto withCalibrations = [](std::vector<TRunSide> sides, double machine,
                             const std::vector<double>& blockShifts, size_t phase = 0) {
    for (size_t run = 0; run < sides.size(); ++run) {
      sides[run].Calibration =
          100.0 * machine * blockShifts[run / 2] * ((run + phase) % 2 == 0 ? 1.04 : 0.98);
    }
    return sides;
  };
  const std::vector<double> steady(6, 1.0);
  const std::vector<TRunSide> baseline = withCalibrations(Side(real_sweeps::kFirst), 1.0, steady);

  // An A/A pair on a machine that became 30% slower: the machine's change, not the device's.
  const TComparisonVerdicts drifted =
      JudgeComparison(baseline, withCalibrations(Side(real_sweeps::kSecond, 0.7), 0.7, steady), {},
                      TCalibrationKind::Device);
  EXPECT_EQ(drifted.Sweep.Outcome, TOutcome::WithinNoise);
  EXPECT_TRUE(drifted.Sweep.MachineExplains);
  EXPECT_TRUE(drifted.Sweep.OverMachineNoise);

  // A quarter slower on a machine 15% faster: found, though the rates fell by 14% only.
  const std::vector<TRunSide> hidden =
      withCalibrations(Side(real_sweeps::kSecond, 0.75 * 1.15), 1.15, steady);
  const TComparisonVerdicts found = JudgeComparison(baseline, hidden, {}, TCalibrationKind::Device);
  EXPECT_EQ(found.Sweep.Outcome, TOutcome::Slower);
  EXPECT_EQ(SweepVerdictText(found.Sweep), "slower; the machine was 15% faster");
  // A fifth slower on a machine 10% slower: the machine's move explains half of it, not all.
  const TComparisonVerdicts both = JudgeComparison(
      baseline, withCalibrations(Side(real_sweeps::kSecond, 0.8 * 0.9), 0.9, steady, 1), {},
      TCalibrationKind::Device);
  EXPECT_EQ(both.Sweep.Outcome, TOutcome::Slower);
  EXPECT_FALSE(both.Sweep.MachineExplains);
  // But whole sweeps' calibrations part from the rates now and then: an A/A pair whose
  // calibrations read 11% faster while the rates stayed, as three of ten such pairs on this
  // machine did, is no slowdown.
  const TComparisonVerdicts parted =
      JudgeComparison(baseline, withCalibrations(Side(real_sweeps::kSecond), 1.11, steady), {},
                      TCalibrationKind::Device);
  EXPECT_EQ(parted.Sweep.Outcome, TOutcome::WithinNoise);
  // A calibration of the machine only clears a slowdown; it cannot find one.
  EXPECT_EQ(JudgeComparison(baseline, hidden, {}, TCalibrationKind::Machine).Sweep.Outcome,
            TOutcome::WithinNoise);

  // On a busy machine the calibrations read a quarter high or low, block by block, while the
  // rates stay: taken out, they would leave the sweep noisier, so they are not.
  const TComparisonVerdicts busy = JudgeComparison(
      baseline,
      withCalibrations(Side(real_sweeps::kSecond, 0.8), 1.0, {1.25, 0.8, 1.25, 0.8, 1.25, 0.8}), {},
      TCalibrationKind::Device);
  EXPECT_FALSE(busy.Sweep.OverMachineNoise);
  EXPECT_EQ(busy.Sweep.Outcome, TOutcome::Slower);
}

// A pair of the same rates on a machine 15% slower at the device's own work, judged with the
// noise of five steady earlier sweeps, one of whose runs' calibrations (a run whose samples
// are close) read the machine unmoved, as one 30 ms calibration can: that run is judged by where
// its neighbours' calibrations put the machine, and is not slower.
TEST(Verdict, ARunWhoseCalibrationStrayedIsJudgedByItsNeighbours) {
  std::vector<TRunSide> baseline = Side(real_sweeps::kFirst, 1.0, 100.0);
  std::vector<TRunSide> current = Side(real_sweeps::kFirst, 0.85, 85.0);
  current[10].Calibration = 100.0;
  THistory history;
  for (const double scale : {0.99, 1.0, 1.01, 1.0, 0.995}) {
    std::vector<double>& rates = history.Rates.emplace_back();
    for (const std::vector<double>& samples : real_sweeps::kFirst) {
      rates.push_back(scale * *std::max_element(samples.begin(), samples.end()));
    }
  }
  const TComparisonVerdicts verdicts =
      JudgeComparison(baseline, current, history, TCalibrationKind::Device);
  EXPECT_EQ(verdicts.Runs[10].Outcome, TOutcome::WithinNoise);
  EXPECT_TRUE(verdicts.Runs[10].MachineExplains);
  EXPECT_EQ(Count(verdicts, TOutcome::Slower), 0);
  // A calibration of the machine alone has no such neighbours: its runs keep their own.
  const TComparisonVerdicts own =
      JudgeComparison(baseline, current, history, TCalibrationKind::Machine);
  EXPECT_EQ(Count(own, TOutcome::Slower), 1);
}

// A run's verdict needs the rank test, the noise band and the tolerance, each on its own.
TEST(Verdict, ARunIsSlowerOnlyPastEveryHurdle) {
  const TRunSide base{{100.0, 101.0, 99.5, 100.5}, std::nullopt, std::nullopt, 0};
  const TNoise quiet{0.01, TNoiseSource::Floor};
  struct Case {
    const char* Name;
    std::vector<double> Current;
    TNoise Noise;
    double Tolerance;
    TOutcome Outcome;
  };
  const Case cases[] = {
      {"clear slowdown", {80.0, 80.5, 79.0, 81.0}, quiet, 0.05, TOutcome::Slower},
      {"overlapping samples", {80.0, 80.5, 79.0, 101.2}, quiet, 0.05, TOutcome::WithinNoise},
      {"inside a wide noise band",
       {80.0, 80.5, 79.0, 81.0},
       {0.1, TNoiseSource::History},
       0.05,
       TOutcome::WithinNoise},
      {"under the tolerance", {95.0, 95.5, 94.0, 96.0}, quiet, 0.05, TOutcome::WithinNoise},
      {"a tighter tolerance", {95.0, 95.5, 94.0, 96.0}, quiet, 0.03, TOutcome::Slower},
      {"clear speed-up", {120.0, 121.0, 119.0, 122.0}, quiet, 0.05, TOutcome::Faster},
  };
  for (const Case& c : cases) {
    TVerdictRules rules;
    rules.Tolerance = c.Tolerance;
    const TRunVerdict verdict =
        JudgeRun(base, {c.Current, std::nullopt, std::nullopt, 0}, c.Noise, rules);
    EXPECT_EQ(verdict.Outcome, c.Outcome) << c.Name;
    EXPECT_TRUE(verdict.RatioInterval.Contains(verdict.Ratio)) << c.Name;
  }
  // Two samples a side never reach significance: nothing could have been told.
  const TRunVerdict few = JudgeRun({{100.0, 101.0}, {}, {}, 0}, {{50.0, 51.0}, {}, {}, 0}, quiet);
  EXPECT_EQ(few.Outcome, TOutcome::WithinNoise);
  EXPECT_FALSE(few.Detectable);
}

// Other processes that took a processor or so of the device's on one side only: a fifth of
// one run's rate went with a fourteenth of the machine (from a real A/A pair on 15
// processors).
TEST(Verdict, AChangeOnTheBusierSideIsTheMachines) {
  const std::vector<double> quiet{971.0, 997.0, 994.0, 1004.0};
  const std::vector<double> low{740.0, 786.0, 782.0, 753.0};
  const TNoise floor{0.03, TNoiseSource::Floor};
  struct Case {
    const char* Name;
    std::vector<double> Baseline, Current;
    std::optional<double> BaselineShare, CurrentShare;
    TOutcome Outcome;
  };
  const Case cases[] = {
      {"slower while busy", quiet, low, 0.01, 0.073, TOutcome::WithinNoise},
      {"slower, no evidence for the baseline", quiet, low, std::nullopt, 0.073,
       TOutcome::WithinNoise},
      {"slower, busy alike", quiet, low, 0.25, 0.28, TOutcome::Slower},
      {"slower, the baseline busy", quiet, low, 0.2, 0.005, TOutcome::Slower},
      {"slower, a little busy", quiet, low, 0.0, 0.03, TOutcome::Slower},
      {"faster, the baseline busy", low, quiet, 0.15, 0.0, TOutcome::WithinNoise},
  };
  for (const Case& c : cases) {
    const TRunVerdict verdict = JudgeRun({c.Baseline, std::nullopt, c.BaselineShare, 0},
                                         {c.Current, std::nullopt, c.CurrentShare, 0}, floor);
    EXPECT_EQ(verdict.Outcome, c.Outcome) << c.Name;
    EXPECT_EQ(verdict.BusyShare.has_value(), c.Outcome == TOutcome::WithinNoise) << c.Name;
  }
}

// A sweep whose first group of twelve runs strays by 8% either way between the sweeps while
// the others stay within 1%, as the CPU device's passes of t = 0 do: a run of the wide
// group 18% down is within its group's noise; the same fall in a steady group, or with no
// groups told apart, is a slowdown.
TEST(Verdict, ARunIsJudgedAgainstTheSpreadOfItsGroup) {
  const auto sides = [](std::vector<double> ratios, bool grouped) {
    std::vector<TRunSide> baseline;
    std::vector<TRunSide> current;
    for (size_t run = 0; run < ratios.size(); ++run) {
      const int group = grouped ? static_cast<int>(run / 12) : 0;
      const std::vector<double> samples{1000.0, 1003.0, 997.0, 1001.0};
      TRunSide now{samples, std::nullopt, std::nullopt, group};
      for (double& rate : now.SampleRates) {
        rate *= ratios[run];
      }
      baseline.push_back({samples, std::nullopt, std::nullopt, group});
      current.push_back(std::move(now));
    }
    return std::pair{baseline, current};
  };
  std::vector<double> ratios;
  for (size_t run = 0; run < 36; ++run) {
    ratios.push_back(run < 12 ? (run % 2 == 0 ? 1.08 : 0.925) : (run % 2 == 0 ? 1.01 : 0.99));
  }
  struct Case {
    const char* Name;
    size_t Run;
    bool Grouped;
    TOutcome Outcome;
  };
  const Case cases[] = {{"in the wide group", 3, true, TOutcome::WithinNoise},
                        {"in a steady group", 20, true, TOutcome::Slower},
                        {"no groups", 3, false, TOutcome::Slower}};
  for (const Case& c : cases) {
    std::vector<double> fallen = ratios;
    fallen[c.Run] = 0.82;
    const auto [baseline, current] = sides(fallen, c.Grouped);
    const TComparisonVerdicts verdicts =
        JudgeComparison(baseline, current, {}, TCalibrationKind::Machine);
    EXPECT_EQ(verdicts.Runs[c.Run].Outcome, c.Outcome) << c.Name;
    EXPECT_EQ(Count(verdicts, TOutcome::Slower), c.Outcome == TOutcome::Slower ? 1 : 0) << c.Name;
  }
}

TEST(Verdict, Words) {
  EXPECT_EQ(DetectableText(0.1162),
            "on this machine a slowdown under 12% cannot be told from noise");
  EXPECT_EQ(VerdictText(TOutcome::Slower, false, 0.99), "slower");
  EXPECT_EQ(VerdictText(TOutcome::WithinNoise, true, 1.2),
            "within noise: the machine was 20% faster, not the device");
  TSweepVerdict steadyMachine;
  steadyMachine.Outcome = TOutcome::Slower;
  steadyMachine.OverMachineNoise = TNoise{0.05, TNoiseSource::Floor};
  steadyMachine.MachineRatio = 1.004;
  EXPECT_EQ(SweepVerdictText(steadyMachine), "slower");
  TRunVerdict busy;
  busy.BusyShare = 0.073;
  EXPECT_EQ(RunVerdictText(busy),
            "within noise: the machine was busy (other processes used 7% of the processor)");
}

}  // namespace
