// SPDX-License-Identifier: Apache-2.0
// Does a comparison of two adapters measured at once (taluvic-cli --versus) say "slower" only
// when it is, on a busy machine too? Runs A/A trials (the same adapter on both sides: the CPU
// device against itself, lavapipe against itself through two manifests) and trials whose
// second side runs with TALUVIC_SLOWDOWN=20@ADAPTER (a fifth more rows filtered), the two
// kinds alternating; with --compare-last the same trials as two sweeps one after the other,
// the second compared with the first (--compare last, a store of its own for each trial).
// With --load, a busy thread on every processor for the whole of the trials. Prints each
// trial's verdict (taluvic-cli's exit status 4 is "slower"), the tallies, the load average
// and the time.
// Usage: bench_paired_trials cpu|lavapipe [--compare-last] [--load] [TRIALS [SAMPLE_SECONDS
//        [SIZE]]]  (defaults 20, 0.005, 96x48)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

#include "load_average.h"

namespace {

constexpr const char* kCpuDevice = "74616c75-7669-632d-6370-752d64657600";

// A busy thread on every processor for as long as it lives.
class TLoad {
 public:
  explicit TLoad(unsigned threads) {
    for (unsigned k = 0; k < threads; ++k) {
      FThreads.emplace_back([this] {
        volatile double x = 1.0;
        while (!FStop.load(std::memory_order_relaxed)) {
          x = x * 1.0000001 + 1e-9;
        }
      });
    }
  }
  ~TLoad() {
    FStop.store(true);
    for (std::thread& thread : FThreads) {
      thread.join();
    }
  }
  TLoad(const TLoad&) = delete;
  TLoad& operator=(const TLoad&) = delete;

 private:
  std::atomic<bool> FStop{false};
  std::vector<std::thread> FThreads;
};

struct TTrialSetup {
  QStringList Sides;       // the adapter options of one trial
  QStringList Single;      // of one sweep of --compare-last
  QString Slowdown;        // TALUVIC_SLOWDOWN of a slowed side
  QString SingleSlowdown;  // of a slowed second sweep of --compare-last
  QString Icd;             // VK_ICD_FILENAMES, or empty
};

// taluvic-cli's exit status; -1 when it did not finish.
int RunCli(const QStringList& args, const TTrialSetup& setup, bool slowed, bool single) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("TALUVIC_SLOWDOWN");
  if (slowed) {
    env.insert("TALUVIC_SLOWDOWN", single ? setup.SingleSlowdown : setup.Slowdown);
  }
  if (!setup.Icd.isEmpty()) {
    env.insert("VK_ICD_FILENAMES", setup.Icd);
  }
  QProcess cli;
  cli.setProcessEnvironment(env);
  cli.setStandardOutputFile(QProcess::nullDevice());
  cli.start(TALUVIC_CLI, args);
  if (!cli.waitForFinished(-1) || cli.exitStatus() != QProcess::NormalExit) {
    return -1;
  }
  const int status = cli.exitCode();
  if (status != 0 && status != 4) {
    std::fprintf(stderr, "taluvic-cli %s: status %d: %s\n",
                 args.join(' ').toLocal8Bit().constData(), status,
                 cli.readAllStandardError().constData());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const bool compareLast = args.removeAll("--compare-last") > 0;
  const bool loaded = args.removeAll("--load") > 0;
  const QString kind = args.value(0);
  const int count = args.value(1, "20").toInt();
  const QString seconds = args.value(2, "0.005");
  const QString size = args.value(3, "96x48");
  QTemporaryDir dir;
  TTrialSetup setup;
  if (kind == "cpu") {
    // Both sides are the one adapter, which a slowdown would slow alike: its trials are A/A
    // only, and --compare-last slows the second sweep.
    setup = {
        {"--adapter", kCpuDevice, "--versus", kCpuDevice}, {"--adapter", kCpuDevice}, {}, "20", {}};
  } else if (kind == "lavapipe") {
    const QString manifest = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
    const QString copy = dir.filePath("lavapipe-again.json");
    if (!QFile::copy(manifest, copy)) {
      std::fprintf(stderr, "no lavapipe manifest at %s\n", manifest.toLocal8Bit().constData());
      return 2;
    }
    setup = {{"--adapter", "1", "--versus", "2"},
             {"--adapter", "1"},
             "20@2",
             "20@1",
             compareLast ? manifest : manifest + ":" + copy};
  } else {
    std::fprintf(stderr,
                 "usage: bench_paired_trials cpu|lavapipe [--compare-last] [--load] [TRIALS "
                 "[SAMPLE_SECONDS [SIZE]]]\n");
    return 2;
  }
  const QStringList common = {"--size", size, "--sample-seconds", seconds, "--tests", "1"};
  const bool slowable = compareLast || !setup.Slowdown.isEmpty();
  std::optional<TLoad> load;
  if (loaded) {
    load.emplace(std::thread::hardware_concurrency());
  }
  int tallies[2][2] = {};  // [slowed][judged slower]
  const auto start = std::chrono::steady_clock::now();
  for (int trial = 0; trial < (slowable ? 2 : 1) * count; ++trial) {
    const bool slowed = slowable && trial % 2 == 1;
    int status = 0;
    if (compareLast) {
      const QString store = dir.filePath(QString("trial-%1.sqlite").arg(trial));
      const QStringList sweep = common + setup.Single + QStringList{"--results-db", store};
      status = RunCli(sweep, setup, false, true);
      if (status == 0) {
        status = RunCli(sweep + QStringList{"--compare", "last"}, setup, slowed, true);
      }
    } else {
      status = RunCli(common + setup.Sides + QStringList{"--no-store"}, setup, slowed, false);
    }
    if (status != 0 && status != 4) {
      return 1;
    }
    tallies[slowed][status == 4] += 1;
    std::printf("trial %2d %s: %s, load %.1f\n", trial + 1, slowed ? "20%" : "A/A",
                status == 4 ? "slower" : "not slower", LoadAverage());
    std::fflush(stdout);
  }
  std::printf("%s%s%s, %s, %s s samples, --tests 1\n", kind.toLocal8Bit().constData(),
              compareLast ? ", two sweeps with --compare last" : ", --versus",
              loaded ? ", under a busy thread on every processor" : "",
              size.toLocal8Bit().constData(), seconds.toLocal8Bit().constData());
  std::printf("A/A judged slower: %d of %d (goal at most 1 of 20)\n", tallies[0][1],
              tallies[0][0] + tallies[0][1]);
  if (slowable) {
    std::printf("20%% slowdown judged slower: %d of %d (goal at least 19 of 20)\n", tallies[1][1],
                tallies[1][0] + tallies[1][1]);
  }
  std::printf(
      "time: %.1f minutes, load average at the end %.1f\n",
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0,
      LoadAverage());
  return 0;
}
