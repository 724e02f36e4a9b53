// SPDX-License-Identifier: Apache-2.0
// Does memory stay flat from one run to the next? Runs Test2 at 64x32 as
// `taluvic-cli --size 64x32 --sample-seconds 0.3 --tests 1` does (the run controller,
// its worker thread, the default adapter) and prints the resident memory after each of
// the test's 12 runs, then run 12 against run 2 and the peak.
// Usage: bench_run_memory
#include <QCoreApplication>
#include <cstdio>
#include <vector>

#include "benchmark.h"
#include "resident_memory.h"
#include "stderr_messages.h"

namespace {

constexpr int32_t kRow = 1;  // Test2

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TStderrMessages messages;
  TBenchmark benchmark(messages, D3DADAPTER_DEFAULT, {.Schedule = {kRow}, .SampleSeconds = 0.3});
  if (!benchmark.HasDevice()) {
    return 2;
  }
  TRunController& controller = benchmark.Controller();
  std::vector<double> resident;
  QObject::connect(&controller, &TRunController::RunEnded, [&](int runIndex) {
    const TRunKey run = controller.Plan().Run(runIndex);
    resident.push_back(ResidentMegabytes());
    std::printf("run %2zu (r = %d, t = %d): %7.1f MB resident\n", resident.size(), run.Radius,
                run.Temporal, resident.back());
    std::fflush(stdout);
  });
  QObject::connect(&controller, &TRunController::SweepEnded, &app, [&] {
    app.exit(controller.Result()->Status == TSweepStatus::Complete ? 0 : 1);
  });
  controller.Start(64, 32);
  const int status = app.exec();
  if (resident.size() >= 12) {
    std::printf("run 12 - run 2: %+.1f MB; peak %.1f MB\n", resident[11] - resident[1],
                PeakResidentMegabytes());
  }
  return status;
}
