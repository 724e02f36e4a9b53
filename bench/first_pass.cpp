// SPDX-License-Identifier: Apache-2.0
// Does the first timed pass of a run cost what the later ones cost? For every
// kernel of the sweep this sets a run up as the benchmark does, then times its
// first 21 frame passes and prints the first against the median of the rest.
// Usage: bench_first_pass [WxH]   (default 720x480)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "benchmark.h"
#include "stderr_messages.h"

namespace {

// The pass's time, or a negative value when it failed (after saying why).
double Milliseconds(const TFramePass& pass, int32_t frameNo) {
  const auto before = std::chrono::steady_clock::now();
  if (const TCallResult result = pass(frameNo); result.Failed()) {
    std::fprintf(stderr, "%s\n", FailureMessage(result).c_str());
    return -1.0;
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  int width = 720;
  int height = 480;
  if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "usage: %s [WxH]\n", argv[0]);
    return 2;
  }
  TStderrMessages messages;
  TBenchmark benchmark(messages, D3DADAPTER_DEFAULT, {});
  if (!benchmark.HasDevice()) {
    return 2;
  }
  std::printf("%-12s %3s %3s %10s %10s %7s\n", "kernel", "r", "t", "first ms", "median ms",
              "ratio");
  for (int32_t row : RunOrder) {
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        TKernelPass& kernelPass = benchmark.KernelPass();
        const TRunSetup setup = kernelPass.SetupRun({TestInfos[row], width, height, r, t});
        if (!setup.Pass) {
          std::fprintf(stderr, "%s\n", setup.Failure.Message.c_str());
          return 1;
        }
        const double first = Milliseconds(setup.Pass, 0);
        std::vector<double> later;
        for (int32_t frameNo = 1; frameNo <= 20; ++frameNo) {
          later.push_back(Milliseconds(setup.Pass, frameNo));
        }
        if (first < 0 || *std::min_element(later.begin(), later.end()) < 0) {
          return 1;
        }
        std::nth_element(later.begin(), later.begin() + 10, later.end());
        const double median = later[10];
        std::printf("%-12s %3d %3d %10.2f %10.2f %7.2f\n", kernelPass.KernelResourceName().c_str(),
                    r, t, first, median, first / median);
      }
    }
  }
  return 0;
}
