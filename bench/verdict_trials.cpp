// SPDX-License-Identifier: Apache-2.0
// Does the comparison say "slower" only when it is? Measures pairs of short sweeps of the
// CPU device back to back with taluvic-cli (180x120, the default tests): A/A trials, both
// sweeps alike, and trials whose second sweep runs with TALUVIC_SLOWDOWN=20 (a fifth more
// rows filtered: rates 1/1.2 of the first's), the two kinds alternating so that the
// machine's load falls on both. Prints how many of each the comparison judged slower
// (judged as taluvic-cli's exit status 4 is), judged again with the noise learned from the
// earlier trials' first sweeps once there are enough, how often a run's interval held
// what the next sweep measured, the A/A geometric means' range, the load and the time.
// With a DIR, each trial's two result files are kept there (NN-first.json, NN-second.json),
// and --replay judges the trials kept in a DIR again without measuring: an hour of sweeps
// on a shared machine serves every later change of the verdicts' rules.
// Usage: bench_verdict_trials [TRIALS_OF_EACH_KIND [SAMPLE_SECONDS [DIR]]]  (20, 0.1)
//        bench_verdict_trials --replay DIR
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "comparison.h"
#include "d3d9/adapter_choice.h"
#include "d3d9/com_ptr.h"
#include "load_average.h"
#include "read_result_file.h"
#include "result_intervals.h"

namespace {

struct TTally {
  int Trials = 0;
  int Slower = 0;
};

// Runs of A/A pairs whose interval held the value it claims to.
struct TCoverage {
  int Runs = 0;
  int RatioHeldOne = 0;  // the comparison's ratio interval held 1
  int RateHeldNext = 0;  // the first sweep's stated rate interval held the second's rate
};

std::optional<UINT> CpuAdapter() {
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) {
    return std::nullopt;
  }
  return FirstAdapterOfKind(*d3d, D3DADAPTERKIND::Processor);
}

// A result file's sweep; none, said on standard error, when it cannot be read.
std::optional<TSweepResult> ReadSweep(const QString& file) {
  TResultRead read = ReadResultFile(file.toStdString());
  if (!read.Result) {
    std::fprintf(stderr, "%s\n", read.Error.c_str());
  }
  return std::move(read.Result);
}

// One sweep by taluvic-cli, read back from its result file; none when it failed.
std::optional<TSweepResult> Sweep(const QString& file, UINT adapter, const QString& seconds,
                                  bool slowed) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("TALUVIC_SLOWDOWN");
  if (slowed) {
    env.insert("TALUVIC_SLOWDOWN", "20");
  }
  QProcess cli;
  cli.setProcessEnvironment(env);
  cli.setStandardOutputFile(QProcess::nullDevice());
  cli.start(TALUVIC_CLI,
            {"--adapter", QString::number(adapter), "--size", "180x120", "--sample-seconds",
             seconds, "--no-verify", "--no-store", "--json", file});
  if (!cli.waitForFinished(-1) || cli.exitCode() != 0) {
    std::fprintf(stderr, "taluvic-cli failed: %s\n", cli.readAllStandardError().constData());
    return std::nullopt;
  }
  return ReadSweep(file);
}

void Count(const TComparison& comparison, const TSweepResult& first, const TSweepResult& second,
           TCoverage& coverage) {
  for (int32_t index = 0; index < first.Plan.RunCount(); ++index) {
    const TRunKey key = first.Plan.Run(index);
    ++coverage.Runs;
    coverage.RatioHeldOne += comparison.Runs[index].Verdict->RatioInterval.Contains(1.0) ? 1 : 0;
    coverage.RateHeldNext +=
        RunRateInterval(first, key).value_or(TInterval{}).Contains(second.Run(key).Rate) ? 1 : 0;
  }
}

void PrintTally(const char* kind, const TTally& tally, const char* goal) {
  std::printf("%s trials judged slower: %d of %d (goal %s)\n", kind, tally.Slower, tally.Trials,
              goal);
}

void PrintShare(const char* what, int part, int whole) {
  std::printf("%s: %d of %d runs (%.1f%%)\n", what, part, whole,
              whole > 0 ? 100.0 * part / whole : 0.0);
}

// The trials' tallies, trial by trial.
class TTrials {
 public:
  // Judges a trial whose second sweep is slowed or not; `load` is the load average after it
  // when it was measured now.
  void Judge(const TSweepResult& first, const TSweepResult& second, bool slowdown,
             std::optional<double> load) {
    const TComparison comparison = Compare(first, second, kDefaultTolerancePercent);
    const bool slower = FoundSlowdown(comparison);
    TTally& tally = slowdown ? slowed_ : same_;
    tally.Trials += 1;
    tally.Slower += slower ? 1 : 0;
    if (!slowdown) {
      Count(comparison, first, second, coverage_);
      sameMeans_.push_back(comparison.Sweep->GeometricMean);
    }
    std::string learnedText;
    if (history_.size() >= kMinHistorySweeps) {
      const TComparison learned = Compare(first, second, kDefaultTolerancePercent, history_);
      const bool learnedSlower = FoundSlowdown(learned);
      TTally& learnedTally = slowdown ? slowedLearned_ : sameLearned_;
      learnedTally.Trials += 1;
      learnedTally.Slower += learnedSlower ? 1 : 0;
      std::array<char, 80> text{};
      std::snprintf(text.data(), text.size(), ", with history: %s (sweep noise %.3f)",
                    learnedSlower ? "slower" : "not slower", learned.Sweep->Noise.Fraction);
      learnedText = text.data();
    }
    history_.insert(history_.begin(), first);
    if (history_.size() > 10) {
      history_.pop_back();
    }
    std::array<char, 32> loadText{};
    if (load) {
      loads_.push_back(*load);
      std::snprintf(loadText.data(), loadText.size(), ", load %.1f", *load);
    }
    const TSweepVerdict& sweep = *comparison.Sweep;
    std::printf(
        "trial %2d %s: geometric mean %.3f, %s, %d runs slower, sweep noise %.3f (%s), over the "
        "machine %.3f, machine %.3f%s%s%s\n",
        tally.Trials, slowdown ? "20%" : "A/A", sweep.GeometricMean,
        SweepVerdictText(sweep).c_str(), comparison.SlowerCount, sweep.Noise.Fraction,
        NoiseSourceName(sweep.Noise.Source),
        sweep.OverMachineNoise ? sweep.OverMachineNoise->Fraction : 0.0,
        sweep.MachineRatio.value_or(0.0), sweep.MachineRatio ? "" : " (calibration not followed)",
        loadText.data(), learnedText.c_str());
    std::fflush(stdout);
  }

  void PrintSummary() const {
    PrintTally("A/A", same_, "at most 1 of 20");
    PrintTally("20%", slowed_, "at least 19 of 20");
    PrintTally("A/A, noise learned from the earlier sweeps,", sameLearned_, "at most 1 of 20");
    PrintTally("20%, noise learned from the earlier sweeps,", slowedLearned_, "at least 19 of 20");
    PrintShare("coverage, the A/A ratio interval held 1", coverage_.RatioHeldOne, coverage_.Runs);
    PrintShare("coverage, the rate interval of one sweep held the next sweep's rate",
               coverage_.RateHeldNext, coverage_.Runs);
    if (!sameMeans_.empty()) {
      const auto [low, high] = std::minmax_element(sameMeans_.begin(), sameMeans_.end());
      std::printf("A/A geometric means: %.3f to %.3f\n", *low, *high);
    }
    if (!loads_.empty()) {
      const auto [low, high] = std::minmax_element(loads_.begin(), loads_.end());
      std::printf(
          "load average after each trial: %.1f to %.1f, mean %.1f\n", *low, *high,
          std::accumulate(loads_.begin(), loads_.end(), 0.0) / static_cast<double>(loads_.size()));
    }
  }

 private:
  TTally same_;
  TTally slowed_;
  TTally sameLearned_;
  TTally slowedLearned_;
  TCoverage coverage_;
  std::vector<TSweepResult> history_;  // the trials' first sweeps, newest first
  std::vector<double> sameMeans_;      // the A/A trials' geometric means
  std::vector<double> loads_;          // the load average after each trial measured now
};

// Where trial `trial` (from 0) keeps its sweep: "01-first.json", "01-second.json", ...
QString TrialFile(const QDir& dir, int trial, const char* which) {
  return dir.filePath(QString("%1-%2.json").arg(trial + 1, 2, 10, QChar('0')).arg(which));
}

// Judges the trials kept in `dir` again, in their order, until the first pair missing.
int Replay(const QDir& dir) {
  TTrials trials;
  int trial = 0;
  for (; QFileInfo::exists(TrialFile(dir, trial, "first")); ++trial) {
    const std::optional<TSweepResult> first = ReadSweep(TrialFile(dir, trial, "first"));
    const std::optional<TSweepResult> second = ReadSweep(TrialFile(dir, trial, "second"));
    if (!first || !second) {
      return 1;
    }
    trials.Judge(*first, *second, second->SlowdownPercent.has_value(), std::nullopt);
  }
  if (trial == 0) {
    std::fprintf(stderr, "no trials kept in %s\n", dir.path().toLocal8Bit().constData());
    return 1;
  }
  trials.PrintSummary();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && std::string(argv[1]) == "--replay") {
    return Replay(QDir(argv[2]));
  }
  const int count = argc > 1 ? std::atoi(argv[1]) : 20;
  const QString seconds = argc > 2 ? argv[2] : "0.1";
  const std::optional<UINT> adapter = CpuAdapter();
  QTemporaryDir temporary;
  const QDir dir(argc > 3 ? QString(argv[3]) : temporary.path());
  if (!adapter || !temporary.isValid() || count < 1 || argc > 4 ||
      (argc > 3 && !QDir().mkpath(argv[3]))) {
    std::fprintf(stderr,
                 "usage: bench_verdict_trials [TRIALS [SAMPLE_SECONDS [DIR]]] or --replay DIR; "
                 "needs the CPU device and a directory to write\n");
    return 2;
  }
  TTrials trials;
  const auto start = std::chrono::steady_clock::now();
  for (int trial = 0; trial < 2 * count; ++trial) {
    const bool slowdown = trial % 2 == 1;
    const std::optional<TSweepResult> first =
        Sweep(TrialFile(dir, trial, "first"), *adapter, seconds, false);
    const std::optional<TSweepResult> second =
        Sweep(TrialFile(dir, trial, "second"), *adapter, seconds, slowdown);
    if (!first || !second) {
      return 1;
    }
    trials.Judge(*first, *second, slowdown, LoadAverage());
  }
  trials.PrintSummary();
  std::printf(
      "time: %.1f minutes\n",
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0);
  return 0;
}
