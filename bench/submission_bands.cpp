// SPDX-License-Identifier: Apache-2.0
// Does any submission outlast the budget a driver's watchdog leaves? For each test at its
// longest draw (t = 2, r = 4) this sets a run up as the benchmark does, takes three frame
// passes and prints the bands the draw was split into, the frame's wall time and the
// longest submission's device time in the passes, against the budget.
// Usage: bench_submission_bands [WxH] [adapter]   (default 1440x1080, adapter 0)
#include <chrono>
#include <cstdio>

#include "benchmark.h"
#include "draw_bands.h"
#include "stderr_messages.h"

int main(int argc, char** argv) {
  int width = 1440;
  int height = 1080;
  unsigned adapter = D3DADAPTER_DEFAULT;
  if ((argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) ||
      (argc > 2 && std::sscanf(argv[2], "%u", &adapter) != 1)) {
    std::fprintf(stderr, "usage: %s [WxH] [adapter]\n", argv[0]);
    return 2;
  }
  TStderrMessages messages;
  TBenchmark benchmark(messages, adapter, {});
  if (!benchmark.HasDevice()) {
    return 2;
  }
  IDirect3DDevice9& device = *benchmark.D3D9().Device();
  D3DSUBMISSIONTIMES times{};
  device.GetSubmissionTimes(&times);
  if (!times.Timed) {
    std::fprintf(stderr, "adapter %u cannot time its submissions: its draws are never split\n",
                 adapter);
    return 1;
  }
  std::printf("budget %.0f ms\n%-18s %6s %14s %18s\n", kSubmissionBudgetNanoseconds / 1e6, "test",
              "bands", "frame wall ms", "longest device ms");
  int status = 0;
  for (int32_t row : RunOrder) {
    const TRunSetup setup = benchmark.KernelPass().SetupRun({TestInfos[row], width, height, 4, 2});
    if (!setup.Pass) {
      std::fprintf(stderr, "%s\n", setup.Failure.Message.c_str());
      return 1;
    }
    device.TimeSubmissions(true);
    device.GetSubmissionTimes(&times);
    double wall = 0;
    for (int32_t frameNo = 0; frameNo < 3; ++frameNo) {
      const auto before = std::chrono::steady_clock::now();
      if (const TCallResult result = setup.Pass(frameNo); result.Failed()) {
        std::fprintf(stderr, "%s\n", FailureMessage(result).c_str());
        return 1;
      }
      wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
                  .count();
    }
    device.GetSubmissionTimes(&times);
    device.TimeSubmissions(false);
    std::printf("%-18s %6d %14.1f %18.1f\n", TestInfos[row].Name.c_str(), setup.Bands, wall / 3,
                times.LongestNanoseconds / 1e6);
    if (times.LongestNanoseconds >= kSubmissionBudgetNanoseconds) {
      status = 1;
    }
  }
  return status;
}
