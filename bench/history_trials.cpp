// SPDX-License-Identifier: Apache-2.0
// Does a stored history blind the comparisons after it? Stores, with taluvic-cli in a store of
// its own, a stretch of quiet sweeps of the CPU device, a stretch under TALUVIC_SLOWDOWN=20,
// and a stretch while busy threads of this program spin on every processor; then measures a
// quiet A/A pair (the second compared with the first) and a slowed sweep compared with the
// last quiet one. Prints each verdict (taluvic-cli's exit status 4 is "slower"), its noise line
// and what it could have detected, the load and the time. Small frames, one test, short samples.
// Usage: bench_history_trials [SWEEPS_PER_STRETCH [SAMPLE_SECONDS [PAIRS]]]  (10, 0.05, 3)
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "d3d9/adapter_choice.h"
#include "d3d9/com_ptr.h"
#include "load_average.h"

namespace {

constexpr int kSlowerStatus = 4;

std::optional<UINT> CpuAdapter() {
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) {
    return std::nullopt;
  }
  return FirstAdapterOfKind(*d3d, D3DADAPTERKIND::Processor);
}

// Spins a thread on every processor for as long as it lives.
class TBusyMachine {
 public:
  TBusyMachine() {
    for (unsigned k = 0; k < std::max(1u, std::thread::hardware_concurrency()); ++k) {
      FThreads.emplace_back([this] {
        volatile unsigned spin = 0;
        while (!FStop.load(std::memory_order_relaxed)) {
          spin = spin + 1;
        }
      });
    }
  }
  TBusyMachine(const TBusyMachine&) = delete;
  TBusyMachine& operator=(const TBusyMachine&) = delete;
  ~TBusyMachine() {
    FStop = true;
    for (std::thread& thread : FThreads) {
      thread.join();
    }
  }

 private:
  std::atomic<bool> FStop{false};
  std::vector<std::thread> FThreads;
};

struct TSweepRun {
  int Status = -1;
  std::vector<std::string> Lines;  // standard output
};

class TTrials {
 public:
  TTrials(UINT adapter, QString seconds) : FAdapter(adapter), FSeconds(std::move(seconds)) {}

  // One sweep stored in the trials' store, compared with `compare` when given.
  TSweepRun Sweep(bool slowed, const QString& compare = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TALUVIC_SLOWDOWN");
    if (slowed) {
      env.insert("TALUVIC_SLOWDOWN", "20");
    }
    env.insert("LC_ALL", "C");
    QStringList args{
        "--adapter",   QString::number(FAdapter), "--size", "180x120",      "--tests", "1",
        "--no-verify", "--sample-seconds",        FSeconds, "--results-db", FStore};
    if (!compare.isEmpty()) {
      args << "--compare" << compare;
    }
    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.start(TALUVIC_CLI, args);
    TSweepRun run;
    if (!cli.waitForFinished(-1)) {
      return run;
    }
    run.Status = cli.exitCode();
    for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
      run.Lines.push_back(line.toStdString());
    }
    return run;
  }

  void Stretch(const char* what, int sweeps, bool slowed) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < sweeps; ++k) {
      Sweep(slowed);
    }
    std::printf("stored %d %s sweeps in %.0f s, load %.1f\n", sweeps, what,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                LoadAverage());
    std::fflush(stdout);
  }

  // The verdict of a comparison with its noise line and what it could have told.
  static void Report(const char* what, const TSweepRun& run) {
    std::printf("%s: %s (exit %d), load %.1f\n", what,
                run.Status == kSlowerStatus ? "slower" : "not slower", run.Status, LoadAverage());
    for (const std::string& line : run.Lines) {
      if (line.starts_with("Geometric mean of the") || line.starts_with("Noise of") ||
          line.starts_with("on this machine")) {
        std::printf("  %s\n", line.c_str());
      }
    }
    std::fflush(stdout);
  }

 private:
  UINT FAdapter;
  QString FSeconds;
  QTemporaryDir FDir;
  QString FStore = FDir.filePath("results.sqlite");
};

}  // namespace

int main(int argc, char** argv) {
  const int sweeps = argc > 1 ? std::atoi(argv[1]) : 10;
  const QString seconds = argc > 2 ? argv[2] : "0.05";
  const int pairs = argc > 3 ? std::atoi(argv[3]) : 3;
  const std::optional<UINT> adapter = CpuAdapter();
  if (!adapter) {
    std::fprintf(stderr, "no CPU device\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  TTrials trials(*adapter, seconds);
  trials.Stretch("quiet", sweeps, false);
  trials.Stretch("slowed", sweeps, true);
  {
    const TBusyMachine busy;
    trials.Stretch("busy", sweeps, false);
  }
  int sameSlower = 0;
  int slowedSlower = 0;
  for (int pair = 0; pair < pairs; ++pair) {
    trials.Sweep(false);
    const TSweepRun same = trials.Sweep(false, "last");
    TTrials::Report("A/A", same);
    const TSweepRun slowed = trials.Sweep(true, "last");
    TTrials::Report("20% slower", slowed);
    sameSlower += same.Status == kSlowerStatus ? 1 : 0;
    slowedSlower += slowed.Status == kSlowerStatus ? 1 : 0;
  }
  std::printf("A/A judged slower: %d of %d; 20%% slower judged slower: %d of %d; %.0f s\n",
              sameSlower, pairs, slowedSlower, pairs,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
