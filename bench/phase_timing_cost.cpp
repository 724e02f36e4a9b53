// SPDX-License-Identifier: Apache-2.0
// What timing a frame's phases on the device costs the frame: the same run's pass with the
// device's clock on (timestamps where the phase changes, or the CPU device's own clocks)
// against the pass without it, taking turns in rounds of at least 100 ms each; the table
// gives the medians over the rounds of each one's time per frame and of the ratio of the
// two. Test2, on 180x120 and 720x480 frames, at r = 1 and r = 4, t = 0 and 2.
// Usage: bench_phase_timing_cost [ADAPTER]   (default 0; see taluvic-cli --list-adapters)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmark.h"
#include "stderr_messages.h"

namespace {

constexpr int32_t kRow = 1;  // Test2
constexpr int kRounds = 9;
constexpr double kRoundMilliseconds = 100.0;  // per pass and round, at least
constexpr int32_t kWarmUpFrames = 5;          // fills the 2t + 1 slots for t up to 2

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  TStderrMessages messages;
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  const UINT adapterIndex = argc > 1 ? static_cast<UINT>(std::stoul(argv[1])) : 0;
  TBenchmark benchmark(messages, d3d, adapterIndex, {});
  if (!benchmark.HasDevice()) {
    return 2;
  }
  IDirect3DDevice9& device = *benchmark.D3D9().Device();
  D3DPHASETIMES phases{};
  device.GetPhaseTimes(&phases);
  if (!phases.Timed) {
    std::fprintf(stderr, "the adapter cannot time its phases\n");
    return 2;
  }
  D3DADAPTER_IDENTIFIER9 adapter{};
  d3d->GetAdapterIdentifier(adapterIndex, 0, &adapter);
  std::printf("%s; %s; medians of %d rounds\n", adapter.Description.c_str(),
              TestInfos[kRow].Name.c_str(), kRounds);
  std::printf("%-8s %2s %2s %12s %12s %7s\n", "frame", "r", "t", "untimed ms", "timed ms", "ratio");

  const TTextureSize sizes[] = {{180, 120}, {720, 480}};
  for (const TTextureSize size : sizes) {
    for (const int32_t radius : {1, 4}) {
      for (const int32_t temporal : {0, 2}) {
        const TRunSetup setup = benchmark.KernelPass().SetupRun(
            {TestInfos[kRow], size.Width, size.Height, radius, temporal});
        if (!setup.Pass) {
          std::fprintf(stderr, "%s\n", setup.Failure.Message.c_str());
          return 1;
        }
        int32_t frameNo = 0;
        // Milliseconds of one pass; no figure for work that failed.
        const auto pass = [&](bool timed) {
          device.TimeSubmissions(timed);
          const auto start = std::chrono::steady_clock::now();
          if (const TCallResult result = setup.Pass(frameNo++); result.Failed()) {
            std::fprintf(stderr, "%s\n", FailureMessage(result).c_str());
            std::exit(1);
          }
          const std::chrono::duration<double, std::milli> elapsed =
              std::chrono::steady_clock::now() - start;
          device.TimeSubmissions(false);
          device.GetPhaseTimes(&phases);
          return elapsed.count();
        };
        for (int32_t i = 0; i < kWarmUpFrames; ++i) {
          pass(false);
        }
        const int frames = std::max(1, static_cast<int>(kRoundMilliseconds / pass(false)));
        std::vector<double> untimed, timed, ratios;
        for (int round = 0; round < kRounds; ++round) {
          double off = 0.0;
          double on = 0.0;
          // Frame by frame in turns, so that a change in the machine's load weighs on both.
          for (int i = 0; i < frames; ++i) {
            off += pass(false);
            on += pass(true);
          }
          untimed.push_back(off / frames);
          timed.push_back(on / frames);
          ratios.push_back(on / off);
        }
        std::printf("%3dx%-4d %2d %2d %12.3f %12.3f %7.3f\n", size.Width, size.Height, radius,
                    temporal, Median(untimed), Median(timed), Median(ratios));
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
