// SPDX-License-Identifier: Apache-2.0
// A history that does not blind, through a real store: sweeps of other settings are never
// another's history, a step in it is found and the sweeps before it are left out, and busy
// sweeps are left out of a quiet pair's noise; the noise line says what it learned from.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

#include "comparison.h"
#include "comparison_history.h"
#include "fixtures.h"
#include "local_view.h"
#include "real_sweeps.h"
#include "results_store.h"
#include "stored_comparison.h"
#include "trust_summary.h"
#include "utc_time.h"

namespace {

using namespace std::chrono_literals;

constexpr double kSampleSeconds = 0.05;

class History : public testing::Test {
 protected:
  // A sweep of the CPU device's real rates at `level`, each run moved by up to 2% of its own
  // and the whole sweep by up to 2%, as quiet sweeps back to back stray; the next minute's.
  TSweepResult Quiet(double level = 1.0) {
    TSweepResult sweep = RealSweep(real_sweeps::kSecond, level * Jitter(0.02));
    for (TRunResult& run : sweep.Runs) {
      Scale(run, Jitter(0.02));
    }
    return Dated(std::move(sweep));
  }

  // A sweep while every processor was busy with other work: each run's rate anywhere from
  // half to 1.3 times its quiet one.
  TSweepResult Busy() {
    TSweepResult sweep = RealSweep(real_sweeps::kSecond);
    TSampleEvidence evidence;
    evidence.WallSeconds = kSampleSeconds;
    evidence.OtherCpuSeconds = 0.6 * 15 * kSampleSeconds;
    evidence.MachineCpuSeconds = 15 * kSampleSeconds;
    for (TRunResult& run : sweep.Runs) {
      Scale(run, 0.5 + 0.8 * Uniform());
      run.Evidence.assign(kSamplesPerRun, evidence);
    }
    return Dated(std::move(sweep));
  }

  int64_t Add(const TSweepResult& sweep) { return FStore.Add(sweep); }

  TJudgedComparison Judge(const TSweepResult& baseline, const TSweepResult& current) {
    TLocalView view(FPath, TStoreAccess::Read);
    const int64_t baseId = Add(baseline);
    const int64_t id = Add(current);
    return CompareStored(view, baseline, "sweep " + std::to_string(baseId), current,
                         "sweep " + std::to_string(id), std::to_string(id));
  }

  static std::string NoiseLine(const TJudgedComparison& judged) {
    for (const std::string& line : judged.Lines) {
      if (line.starts_with("Noise of this configuration")) {
        return line;
      }
    }
    return "";
  }

  static std::string Minute(const TSweepResult& sweep) {
    const std::string text = UtcText(*sweep.StartTime);
    return text.substr(0, 10) + " " + text.substr(11, 5);
  }

 private:
  double Uniform() { return static_cast<double>(FRandom()) / 4294967296.0; }
  double Jitter(double most) { return 1.0 + most * (2.0 * Uniform() - 1.0); }

  static void Scale(TRunResult& run, double scale) {
    for (int32_t k = 0; k < run.SamplesDone; ++k) {
      run.Samples[k].Seconds /= scale;
    }
    run.Rate *= scale;
  }

  TSweepResult Dated(TSweepResult sweep) {
    sweep.SampleSeconds = kSampleSeconds;
    sweep.Adapter.Kind = TAdapterKind::Processor;
    FClock += 1min;
    sweep.StartTime = FClock;
    return sweep;
  }

 protected:
  QTemporaryDir FDir;
  std::string FPath = FDir.filePath("results.sqlite").toStdString();
  TResultsStore FStore{FPath};

 private:
  std::mt19937 FRandom{48};
  std::chrono::system_clock::time_point FClock = *ParseUtcText("2027-01-04T08:00:00Z");
};

// 10 quiet sweeps, 10 of TALUVIC_SLOWDOWN=20, then a busy stretch: the next quiet A/A pair is
// within noise, 20% less is slower, and the noise is the quiet sweeps' alone.
TEST_F(History, NeitherSlowedNorBusySweepsBlindTheNextQuietPair) {
  std::vector<TSweepResult> quiet;
  for (int k = 0; k < 10; ++k) {
    quiet.push_back(Quiet());
    Add(quiet.back());
  }
  for (int k = 0; k < 10; ++k) {
    TSweepResult slowed = Quiet(1.0 / 1.2);
    slowed.SlowdownPercent = 20.0;
    Add(slowed);
  }
  for (int k = 0; k < 6; ++k) {
    Add(Busy());
  }
  // The baseline, stored before, is the newest of the current sweep's history.
  const TJudgedComparison same = Judge(Quiet(), Quiet());
  ASSERT_TRUE(same.Comparison);
  EXPECT_FALSE(FoundSlowdown(*same.Comparison));
  EXPECT_EQ(same.Comparison->Sweep->Noise.Source, TNoiseSource::History);
  EXPECT_TRUE(NoiseLine(same).ends_with("learned from 10 stored sweeps of it since " +
                                        Minute(quiet[1]) + " (6 busy sweeps left out)"))
      << NoiseLine(same);

  const TJudgedComparison slower = Judge(Quiet(), Quiet(0.8));
  EXPECT_TRUE(FoundSlowdown(*slower.Comparison));
  EXPECT_EQ(slower.Comparison->Sweep->Outcome, TOutcome::Slower);

  // With the busy sweeps in it, as the history of a busy pair, the noise would hide that.
  TSweepResult busyCurrent = Busy();
  const TJudgedComparison busy = Judge(Quiet(), busyCurrent);
  EXPECT_EQ(busy.Comparison->History.Busier, 0);
  EXPECT_TRUE(NoiseLine(busy).ends_with(" busy sweeps kept, as these two were busy too)"))
      << NoiseLine(busy);
  EXPECT_GT(busy.Comparison->Sweep->Noise.Fraction, 2.0 * same.Comparison->Sweep->Noise.Fraction);
}

// A regression that landed unrecorded: the sweeps before the step are left out, and those
// after it, too few yet, leave the noise to the samples until five are stored.
TEST_F(History, AStepInTheHistoryLeavesTheSweepsBeforeItOut) {
  for (int k = 0; k < 10; ++k) {
    Add(Quiet());
  }
  const TSweepResult step = Quiet(0.8);
  Add(step);
  for (int k = 0; k < 2; ++k) {
    Add(Quiet(0.8));
  }
  const TJudgedComparison few = Judge(Quiet(0.8), Quiet(0.8));
  EXPECT_NE(few.Comparison->Sweep->Noise.Source, TNoiseSource::History);
  EXPECT_TRUE(
      NoiseLine(few).ends_with("(5 stored sweeps of it are needed to learn it, 4 are "
                               "stored; a step on " +
                               Minute(step) + " left out the 6 sweeps before it)"))
      << NoiseLine(few);

  Add(Quiet(0.8));
  const TJudgedComparison learned = Judge(Quiet(0.8), Quiet(0.8));
  EXPECT_FALSE(FoundSlowdown(*learned.Comparison));
  EXPECT_EQ(learned.Comparison->History.Sweeps, 7);
  EXPECT_TRUE(NoiseLine(learned).ends_with("learned from 7 stored sweeps of it since " +
                                           Minute(step) + " (a step on " + Minute(step) +
                                           " left out the 3 sweeps before it)"))
      << NoiseLine(learned);
}

// A sweep of other samples or without its output checked is of another configuration.
TEST_F(History, OnlySweepsMeasuredAlikeAreItsHistory) {
  const TSweepResult sweep = Quiet();
  struct Case {
    const char* Name;
    void (*Change)(TSweepResult&);
  };
  const Case cases[] = {
      {"longer samples", [](TSweepResult& s) { s.SampleSeconds = 1.0; }},
      {"no sample length", [](TSweepResult& s) { s.SampleSeconds.reset(); }},
      {"slowed", [](TSweepResult& s) { s.SlowdownPercent = 20.0; }},
      {"unverified", [](TSweepResult& s) { s.Verified = false; }},
  };
  Add(sweep);
  for (const Case& c : cases) {
    TSweepResult other = Quiet();
    c.Change(other);
    Add(other);
  }
  TLocalView view(FPath, TStoreAccess::Read);
  EXPECT_EQ(NoiseHistory(view, sweep).size(), 1u);
  EXPECT_EQ(StoredHistory(view, sweep).size(), 5u);  // --compare history takes any
  for (const Case& c : cases) {
    TSweepResult other = sweep;
    c.Change(other);
    EXPECT_EQ(NoiseHistory(view, other).size(), 1u) << c.Name;
  }
}

// The newest four sweeps of a history busy, the eight before them quiet: what a pair learns
// from depends on how busy it was itself.
TEST(HistoryChoice, SweepsBusierThanThePairAreLeftOut) {
  std::vector<THistorySweep> sweeps;
  for (int k = 0; k < 12; ++k) {
    sweeps.push_back({{100.0 + k % 3, 50.0 - k % 2}, k < 4 ? 0.6 : 0.02, std::nullopt});
  }
  const struct {
    double PairShare;
    int32_t Sweeps;
    int32_t Busier;
    int32_t BusyKept;
  } cases[] = {
      {0.02, 8, 4, 0},
      {0.3, 8, 4, 0},
      {0.58, 10, 0, 4},
  };
  for (const auto& c : cases) {
    const TLearnedHistory learned = ChooseHistory(sweeps, c.PairShare).Learned;
    EXPECT_EQ(learned.Sweeps, c.Sweeps) << c.PairShare;
    EXPECT_EQ(learned.Busier, c.Busier) << c.PairShare;
    EXPECT_EQ(learned.BusyKept, c.BusyKept) << c.PairShare;
    EXPECT_EQ(learned.BusyPair, c.PairShare >= kBusyShare) << c.PairShare;
  }
}

}  // namespace
