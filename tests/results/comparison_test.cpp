// SPDX-License-Identifier: Apache-2.0
#include "comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "comparison_table.h"
#include "fixtures.h"
#include "history_table.h"
#include "real_sweeps.h"
#include "repeat_summary.h"
#include "report_format.h"
#include "text_table.h"

namespace {

// The fixture's first run alone has samples: it gets a verdict, the others only a ratio.
TEST(Comparison, RatiosTotalsVerdictsAndTheTable) {
  const TSweepResult baseline = Fixture("complete.json");
  TSweepResult current = baseline;
  current.Runs[0].Rate = 2000.5 * 2.0;  // faster
  for (TSample& sample : current.Runs[0].Samples) {
    sample.Seconds /= 2.0;
  }
  current.Runs[1].Rate = 800.25 * 0.96;
  current.Runs[kRunsPerTest].Rate = 1000.0 * 0.5;  // slower by half, but no samples tell
  current.Runs[kRunsPerTest + 1] = TRunResult{};   // not measured this time
  current.Status = TSweepStatus::Stopped;

  const TComparison comparison = Compare(baseline, current, 5.0);
  ASSERT_EQ(comparison.Runs.size(), 24u);
  EXPECT_DOUBLE_EQ(*comparison.Runs[0].Ratio, 2.0);
  ASSERT_TRUE(comparison.Runs[0].Verdict);
  EXPECT_EQ(comparison.Runs[0].Verdict->Outcome, TOutcome::Faster);
  EXPECT_FALSE(comparison.Runs[12].Verdict);
  EXPECT_FALSE(comparison.Runs[13].Ratio);
  EXPECT_EQ(comparison.RatioCount, 23);
  EXPECT_EQ(comparison.SlowerCount, 0);
  EXPECT_FALSE(comparison.Sweep);  // not every run can be judged
  EXPECT_FALSE(FoundSlowdown(comparison));
  EXPECT_EQ(SlowdownLine(comparison), "");
  EXPECT_NEAR(*comparison.GeometricMean, std::pow(2.0 * 0.96 * 0.5, 1.0 / 23), 1e-12);
  ASSERT_EQ(comparison.Tests.size(), 2u);
  EXPECT_EQ(comparison.Tests[0].BaselineTotal, baseline.TotalScore(0));
  EXPECT_FALSE(comparison.Tests[1].Total);

  const std::vector<std::string> lines = ComparisonLines(comparison, "sweep 1", "sweep 2");
  const std::string interval = IntervalText(comparison.Runs[0].Verdict->RatioInterval, 3);
  std::vector<std::string> expected = {
      "Comparison of sweep 2 with the baseline sweep 1 (rates in fps; ratios with their 95% "
      "interval; slower: beyond the noise and by more than 5%)",
      "Test               Run          Baseline     This  Ratio     Interval  Verdict",
      "Test2 Ver.110227A  Radius(1,0)   2000.50  4001.00  2.000  " + interval + "  faster",
      "Test2 Ver.110227A  Radius(2,0)    800.25   768.24  0.960               no samples"};
  const auto same = [&](const std::string& test, const char* rate, int from) {
    for (int k = from; k < kRunsPerTest; ++k) {
      const TRunKey key = baseline.Plan.Run(k);
      expected.push_back(test + "  " + RunText(key.Radius, key.Temporal) + "   " + rate + "  " +
                         rate + "  1.000               no samples");
    }
  };
  same("Test2 Ver.110227A", " 100.00", 2);
  expected.push_back("Test2 Ver.110227A  TotalScore      20246    22157  1.094");
  expected.push_back(
      "Test3 Ver.110227B  Radius(1,0)   1000.00   500.00  0.500               no samples");
  expected.push_back("Test3 Ver.110227B  Radius(2,0)    400.00        -      -");
  same("Test3 Ver.110227B", "  50.00", 2);
  expected.push_back("Test3 Ver.110227B  TotalScore      10122        -      -");
  expected.push_back("Geometric mean of the 23 ratios: 0.998");
  expected.push_back(
      "Runs without samples (a result of the first schema) have only their ratio: it cannot be "
      "told from noise");
  EXPECT_EQ(lines, expected);
}

TEST(Comparison, RealSweepsBackToBackAreNotSlowerAndA20PercentLossIs) {
  const TSweepResult first = RealSweep(real_sweeps::kFirst);
  const TComparison same = Compare(first, RealSweep(real_sweeps::kSecond), 5.0);
  ASSERT_TRUE(same.Sweep);
  EXPECT_EQ(same.Sweep->Outcome, TOutcome::WithinNoise);
  EXPECT_EQ(same.SlowerCount, 0);
  EXPECT_FALSE(FoundSlowdown(same));
  const std::vector<std::string> lines = ComparisonLines(same, "'a.json'", "'b.json'");
  EXPECT_EQ(lines[lines.size() - 4].rfind("Geometric mean of the 12 ratios: ", 0), 0u);
  EXPECT_TRUE(lines[lines.size() - 4].ends_with("): within noise")) << lines[lines.size() - 4];
  EXPECT_TRUE(
      lines[lines.size() - 3].ends_with(" stored sweeps of it are needed to learn it, "
                                        "0 are stored)"))
      << lines[lines.size() - 3];
  EXPECT_EQ(lines.back(), DetectableText(same.Sweep->Detectable));
  // The line on how the noise and the intervals relate holds for every run and the mean.
  const double runFactor = std::exp(3.0 * std::sqrt(2.0) * same.Sweep->Noise.Fraction);
  const double meanFactor = std::exp(2.5 * std::sqrt(2.0) * same.Sweep->Noise.Fraction);
  EXPECT_EQ(lines[lines.size() - 2],
            "By this noise each run's interval spans at least a factor of " +
                FixedNumber(runFactor, 2) +
                " either side of its ratio (3 times the noise of a ratio of two sweeps), more "
                "where its own samples spread further or its own history strays more; the "
                "geometric mean's at least " +
                FixedNumber(meanFactor, 2));
  for (const TRunComparison& run : same.Runs) {
    EXPECT_GE(run.Verdict->RatioInterval.High / *run.Ratio, runFactor - 1e-9);
    EXPECT_GE(*run.Ratio / run.Verdict->RatioInterval.Low, runFactor - 1e-9);
  }
  EXPECT_GE(same.Sweep->Interval.High / same.Sweep->GeometricMean, meanFactor - 1e-9);
  TComparison oneStored = same;
  oneStored.History.Sweeps = 1;
  const std::vector<std::string> oneLines = ComparisonLines(oneStored, "'a.json'", "'b.json'");
  EXPECT_TRUE(oneLines[oneLines.size() - 3].ends_with("learn it, 1 is stored)"))
      << oneLines[oneLines.size() - 3];

  const TComparison slower = Compare(first, RealSweep(real_sweeps::kSecond, 0.8), 5.0);
  EXPECT_TRUE(FoundSlowdown(slower));
  EXPECT_EQ(slower.Sweep->Outcome, TOutcome::Slower);
  EXPECT_TRUE(
      SlowdownLine(slower).starts_with(std::to_string(slower.SlowerCount) +
                                       " of 12 runs slower than the baseline beyond the "
                                       "noise and by more than 5%: Test3 Ver.110227B Radius("))
      << SlowdownLine(slower);
  // The same loss, though a tolerance of 45% says it is not worth reporting.
  EXPECT_FALSE(FoundSlowdown(Compare(first, RealSweep(real_sweeps::kSecond, 0.8), 45.0)));
}

TEST(Comparison, AMachineThatSlowedWithTheRatesIsNamed) {
  const TComparison comparison =
      Compare(RealSweep(real_sweeps::kSecond, 1.0, real_sweeps::kSecondCalibration),
              RealSweep(real_sweeps::kLoaded, 1.0, real_sweeps::kLoadedCalibration), 5.0);
  ASSERT_TRUE(comparison.Sweep);
  EXPECT_TRUE(comparison.Sweep->MachineExplains);
  const std::vector<std::string> lines = ComparisonLines(comparison, "sweep 1", "sweep 2");
  EXPECT_TRUE(lines[lines.size() - 4].ends_with(
      "): within noise: the machine was 50% slower, not the device"))
      << lines[lines.size() - 4];
}

// One run's samples fell by 40% while other processes used a tenth of the machine: its
// verdict says so and no slowdown is found; without that evidence the same fall is one.
TEST(Comparison, ARunSlowerWhileOthersWereBusyIsTheMachines) {
  const TSweepResult first = RealSweep(real_sweeps::kFirst);
  TSweepResult current = RealSweep(real_sweeps::kSecond);
  TRunResult& run = current.Runs[7];
  for (TSample& sample : run.Samples) {
    sample.Seconds /= 0.6;
  }
  run.Rate *= 0.6;
  EXPECT_EQ(Compare(first, current, 5.0).SlowerCount, 1);
  TSampleEvidence evidence;
  evidence.WallSeconds = 0.2;
  evidence.OtherCpuSeconds = 0.36;
  evidence.MachineCpuSeconds = 3.0;
  run.Evidence.assign(kSamplesPerRun, evidence);
  const TComparison busy = Compare(first, current, 5.0);
  EXPECT_FALSE(FoundSlowdown(busy));
  const std::vector<std::string> lines = ComparisonLines(busy, "sweep 1", "sweep 2");
  EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
    return line.ends_with(
        "within noise: the machine was busy (other processes used 12% of the processor)");
  }));
}

// A quarter slower on a machine a third faster at the CPU device's own filter, the integer loop
// unmoved (the rates as they were): the filter's speed is the device's and is taken out only when
// both sweeps are of the CPU device and of the same build (another build's filter may itself have
// changed).
TEST(Comparison, TheDevicesOwnSpeedIsTakenOutOnlyForTheSameBuild) {
  struct Case {
    const char* Name;
    std::optional<std::string> BaselineBuild;
    std::optional<std::string> Build;
    TAdapterKind AdapterKind;
    bool Slower;
  };
  const Case cases[] = {
      {"the same build", "b1", "b1", TAdapterKind::Processor, true},
      {"another build", "b1", "b2", TAdapterKind::Processor, false},
      {"builds unknown", std::nullopt, std::nullopt, TAdapterKind::Processor, false},
      {"a Vulkan adapter", "b1", "b1", TAdapterKind::Cpu, false},
  };
  for (const Case& c : cases) {
    TSweepResult baseline = RealSweep(real_sweeps::kFirst, 1.0, 1e8);
    TSweepResult current = RealSweep(real_sweeps::kSecond, 0.75 * 4.0 / 3.0, 1e8);
    for (TSweepResult* sweep : {&baseline, &current}) {
      sweep->Adapter.Kind = c.AdapterKind;
      for (TRunResult& run : sweep->Runs) {
        if (run.Calibration) {
          run.Calibration->FilterCandidatesPerSecond = sweep == &baseline ? 3e9 : 4e9;
        }
      }
    }
    baseline.Build = c.BaselineBuild;
    current.Build = c.Build;
    const TComparison comparison = Compare(baseline, current, 5.0);
    ASSERT_TRUE(comparison.Sweep) << c.Name;
    EXPECT_EQ(FoundSlowdown(comparison), c.Slower) << c.Name;
    EXPECT_EQ(comparison.Sweep->OverMachineNoise.has_value(), c.Slower) << c.Name;
    if (c.Slower) {
      const std::vector<std::string> lines = ComparisonLines(comparison, "sweep 1", "sweep 2");
      EXPECT_TRUE(lines[lines.size() - 5].ends_with("): slower; the machine was 33% faster"))
          << lines[lines.size() - 5];
    }
  }
}

// With enough stored sweeps of the configuration the noise is theirs; a stored sweep that
// lacks a run being judged cannot say how that run strays, and is passed over.
TEST(Comparison, NoiseIsLearnedFromTheHistoryWhenThereIsEnough) {
  const TSweepResult first = RealSweep(real_sweeps::kFirst);
  const TSweepResult second = RealSweep(real_sweeps::kSecond);
  std::vector<TSweepResult> history;
  for (const double scale : {0.97, 1.0, 1.02, 0.99, 1.01}) {
    history.push_back(RealSweep(real_sweeps::kSecond, scale));
  }
  TSweepResult stopped = history.back();
  stopped.Runs.back() = TRunResult{};
  history.push_back(stopped);

  const TComparison learned = Compare(first, second, 5.0, history);
  EXPECT_EQ(learned.History.Sweeps, 5);
  EXPECT_EQ(learned.Sweep->Noise.Source, TNoiseSource::History);
  EXPECT_EQ(learned.Runs[0].Verdict->Noise.Source, TNoiseSource::History);
  const std::vector<std::string> lines = ComparisonLines(learned, "sweep 1", "sweep 2");
  EXPECT_TRUE(
      lines[lines.size() - 3].ends_with("from sweep to sweep, learned from 5 stored "
                                        "sweeps of it"))
      << lines[lines.size() - 3];

  history.pop_back();
  history.pop_back();
  EXPECT_NE(Compare(first, second, 5.0, history).Sweep->Noise.Source, TNoiseSource::History);
}

// Stored sweeps of the CPU device whose rates drifted by up to 15% with the device's own
// speed: the sweep's noise is what is left once each is taken over its calibrations, and a
// quarter's loss on a steady machine stands out of it. Sweeps of another build teach nothing.
TEST(Comparison, AHistoryIsTakenOverTheDevicesOwnSpeed) {
  auto deviceSweep = [](const std::vector<std::vector<double>>& runs, double scale, double machine,
                        const char* build) {
    TSweepResult sweep = RealSweep(runs, scale, 1e8);
    sweep.Adapter.Kind = TAdapterKind::Processor;
    sweep.Build = build;
    for (TRunResult& run : sweep.Runs) {
      run.Calibration->FilterCandidatesPerSecond = 4e9 * machine;
    }
    return sweep;
  };
  const TSweepResult baseline = deviceSweep(real_sweeps::kFirst, 1.0, 1.0, "b1");
  const TSweepResult current = deviceSweep(real_sweeps::kSecond, 0.75, 1.0, "b1");
  std::vector<TSweepResult> history;
  for (const double machine : {0.85, 1.0, 1.12, 0.9, 1.08, 0.95}) {
    history.push_back(deviceSweep(real_sweeps::kSecond, machine, machine, "b1"));
  }
  const TComparison learned = Compare(baseline, current, 5.0, history);
  const std::optional<TNoise> overMachine = learned.Sweep->OverMachineNoise;
  ASSERT_TRUE(overMachine);
  EXPECT_EQ(overMachine->Source, TNoiseSource::History);
  EXPECT_LT(overMachine->Fraction, 0.06);
  // The rates alone drifted too far to tell a quarter.
  EXPECT_GT(learned.Sweep->Noise.Fraction, 0.08);
  EXPECT_EQ(learned.OverMachineHistorySweeps, 6);
  EXPECT_EQ(learned.Sweep->Outcome, TOutcome::Slower);

  for (TSweepResult& sweep : history) {
    sweep.Build = "b0";
  }
  const TComparison otherBuild = Compare(baseline, current, 5.0, history);
  EXPECT_NE(otherBuild.Sweep->OverMachineNoise->Source, TNoiseSource::History);
  EXPECT_EQ(otherBuild.OverMachineHistorySweeps, 0);
  // The noise over the device's speed counts the sweeps of this build, not every stored one.
  const std::vector<std::string> lines = ComparisonLines(otherBuild, "sweep 1", "sweep 2");
  EXPECT_TRUE(lines[lines.size() - 3].ends_with(
      "(5 stored sweeps of it by this build of the program are needed to learn it, 0 are "
      "stored)"))
      << lines[lines.size() - 3];
}

// Each sample's phases as parts of its time per frame: the upload, the filter, the read-back;
// the host has the rest.
void WithPhases(TSweepResult& sweep, double upload, double filter, double readBack) {
  for (TRunResult& run : sweep.Runs) {
    run.Phases.clear();
    for (int32_t k = 0; k < run.SamplesDone; ++k) {
      const double frame = run.Samples[k].Seconds / run.Samples[k].Frames;
      run.Phases.push_back(
          {50, 50 * frame, 50 * frame * upload, 50 * frame * filter, 50 * frame * readBack});
    }
  }
}

// Where both sweeps timed their phases on the device, the filter's time is judged beside the
// rate, the table says which one each verdict rests on, and the sweep's line which phase
// moved.
TEST(Comparison, TheFilterIsJudgedOnTheDeviceAndThePhaseThatChangedIsNamed) {
  // The baseline's frame: upload 0.1, filter 0.3, read-back 0.5, host 0.1 of its time.
  const struct {
    const char* Name;
    double Frame;     // this sweep's time per frame, as a part of the baseline's
    double Filter;    // the filter's time, as a part of the baseline's frame
    double ReadBack;  // the read-back's
    TVerdictBasis Basis;
    const char* Phases;
  } cases[] = {
      {"a slower read-back", 1.2, 0.3, 0.7, TVerdictBasis::Rate,
       "; per frame the read-back took 40% longer; the upload, the filter and the host the same"},
      {"a slower filter the host hid", 1.0, 0.375, 0.5, TVerdictBasis::Filter,
       "; per frame the filter took 25% longer, the host took 75% less time; the upload and the "
       "read-back the same"},
  };
  TSweepResult baseline = RealSweep(real_sweeps::kSecond);
  WithPhases(baseline, 0.1, 0.3, 0.5);
  for (const auto& c : cases) {
    TSweepResult current = RealSweep(real_sweeps::kSecond, 1.0 / c.Frame);
    WithPhases(current, 0.1 / c.Frame, c.Filter / c.Frame, c.ReadBack / c.Frame);
    const TComparison comparison = Compare(baseline, current, 5.0);
    ASSERT_TRUE(comparison.FilterSweep) << c.Name;
    EXPECT_EQ(comparison.FilterSweep->Outcome,
              c.Basis == TVerdictBasis::Filter ? TOutcome::Slower : TOutcome::WithinNoise)
        << c.Name;
    EXPECT_GT(comparison.SlowerCount, 0) << c.Name;
    for (const TRunComparison& run : comparison.Runs) {
      EXPECT_EQ(run.Basis, run.Shown()->Outcome == TOutcome::Slower ? c.Basis : TVerdictBasis::Both)
          << c.Name;
    }
    const std::vector<std::string> lines = ComparisonLines(comparison, "sweep 1", "sweep 2");
    const std::string basis = c.Basis == TVerdictBasis::Filter ? "  filter  " : "  rate  ";
    EXPECT_NE(lines[3].find(basis), std::string::npos) << lines[3];
    EXPECT_TRUE(lines[3].ends_with("  slower")) << lines[3];
    const auto sweepLine = std::ranges::find_if(lines, [](const std::string& line) {
      return line.starts_with("Geometric mean of the 12 ratios");
    });
    ASSERT_NE(sweepLine, lines.end());
    EXPECT_TRUE(sweepLine->ends_with(c.Phases)) << c.Name << ": " << *sweepLine;
    EXPECT_TRUE(SlowdownLine(comparison).ends_with(c.Phases)) << SlowdownLine(comparison);
  }
  // Without phases on one side, nothing is said of them.
  const TComparison plain = Compare(baseline, RealSweep(real_sweeps::kSecond, 0.8), 5.0);
  EXPECT_FALSE(plain.FilterSweep);
  EXPECT_TRUE(plain.Phases.empty());
  for (const std::string& line : ComparisonLines(plain, "sweep 1", "sweep 2")) {
    EXPECT_EQ(line.find("filter"), std::string::npos) << line;
  }
}

// The baseline of `--compare history`: per run the sweep whose rate is the median, with
// that sweep's own samples.
TEST(Comparison, AMedianSweepTakesEachRunFromItsMedianSweep) {
  std::vector<TSweepResult> sweeps;
  for (const double scale : {1.2, 0.9, 1.0, 1.1}) {
    sweeps.push_back(RealSweep(real_sweeps::kFirst, scale));
  }
  sweeps[0].Runs[3] = TRunResult{};  // measured by three
  sweeps[2].Runs[5].Rate = 1e6;      // the highest of this run

  const TSweepResult median = MedianSweep(sweeps);
  EXPECT_EQ(median.Runs[0], sweeps[2].Runs[0]);  // the lower of 1.0 and 1.1
  EXPECT_EQ(median.Runs[3], sweeps[2].Runs[3]);  // of 0.9, 1.0 and 1.1
  EXPECT_EQ(median.Runs[5], sweeps[3].Runs[5]);  // of 0.9, 1.1, 1.2 and the highest
}

TEST(Comparison, RefusesAnotherSchemaFrameSizeOrSchedule) {
  const TSweepResult baseline = Fixture("complete.json");
  EXPECT_EQ(Incomparable(baseline, baseline), "");
  TSweepResult other = baseline;
  other.SchemaVersion = 1;
  EXPECT_EQ(Incomparable(baseline, other),
            "the baseline is of result schema 2, this one of schema 1");
  other.SchemaVersion = 3;  // the same work as 2, with what the machine did
  EXPECT_EQ(Incomparable(baseline, other), "");
  other = baseline;
  other.FrameWidth = 1440;
  other.FrameHeight = 1080;
  EXPECT_EQ(Incomparable(baseline, other),
            "the baseline's frame size is 720x480, this one's 1440x1080");
  EXPECT_EQ(Incomparable(baseline, TSweepResult(TSweepPlan({1, 2, 3}), 720, 480)),
            "the baseline ran the tests 1,2, this one 1,2,3");
}

TEST(RepeatSummary, EachRunsMedianAndItsIntervalOverTheSweeps) {
  std::vector<TSweepResult> sweeps;
  for (const double scale : {1.0, 1.1, 0.9}) {
    sweeps.push_back(RealSweep(real_sweeps::kFirst, scale));
    sweeps.back().Runs[11] = TRunResult{};
  }
  sweeps[2].Runs[1] = TRunResult{};
  const std::vector<std::string> lines = RepeatSummaryLines(sweeps);
  ASSERT_EQ(lines.size(), 2u + 12);
  EXPECT_EQ(lines[0], "Over 3 sweeps: each run's median rate and the median's 95% interval (fps)");
  EXPECT_EQ(lines[1], "Test               Run          Sweeps   Median         Interval");
  EXPECT_EQ(lines[2], "Test3 Ver.110227B  Radius(1,0)       3  3698.10  3328.29-4067.91");
  EXPECT_EQ(lines[3], "Test3 Ver.110227B  Radius(2,0)       2  1750.77  1667.40-1834.14");
  EXPECT_EQ(lines[13], "Test3 Ver.110227B  Radius(4,2)       0        -                -");
}

TEST(HistoryTable, FitsEightyColumns) {
  const std::vector<TSweepLine> history = {
      {"1234",
       "2026-12-15T08:10:00Z",
       "",
       std::string(90, 'A'),
       1440,
       1080,
       {0, 1, 2, 3},
       "complete",
       {{"a", 99999}, {"b", 100499}, {"c", 1234567}, {"d", 99999999}}},
      {"7",
       "2026-12-14T23:59:59Z",
       "",
       "llvmpipe (LLVM 15.0.6, 256 bits)",
       12,
       6,
       {3},
       "stopped",
       {{"a", std::nullopt}}},
      // A row this catalogue lacks, from another program's store.
      {"6", "2026-12-14T23:58:00Z", "", "X", 12, 6, {1, 9}, "failed", {}},
  };
  EXPECT_EQ(HistoryLines(history),
            (std::vector<std::string>{
                "  ID  Date (UTC)        Size       Status    Totals",
                "      Tests (catalogue rows) on adapter",
                "1234  2026-12-15 08:10  1440x1080  complete  99999 100k 1235k 100000k",
                "      Test1,Test2,Test3,Test4 (rows 0,1,2,3) on " + std::string(29, 'A') + "...",
                "   7  2026-12-14 23:59  12x6       stopped   -",
                "      Test4 (row 3) on llvmpipe (LLVM 15.0.6, 256 bits)",
                "   6  2026-12-14 23:58  12x6       failed",
                "      rows 1,9 on X",
            }));
  EXPECT_EQ(HistoryLines({}), std::vector<std::string>{"No sweep is stored yet."});
}

}  // namespace
