// SPDX-License-Identifier: Apache-2.0
// What a run's setup costs beside its four one-second samples, with and without the check
// of its output, for every run of the sweep; and whether every kernel passes the check at
// this frame size (exits with 1 when one does not). Each setup is timed three times and
// the least kept, wall-clock and processor time (all threads of the process, the driver's
// included), so that other work on the machine weighs less.
// Usage: bench_run_setup [WxH [adapter]]   (default 720x480 on the default adapter; the
// adapter as taluvic-cli's --adapter takes it)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "benchmark.h"
#include "d3d9/adapter_choice.h"
#include "stderr_messages.h"

namespace {

constexpr double kRunSeconds = kSamplesPerRun * kDefaultSampleSeconds;
constexpr int kRepeats = 3;

double ProcessMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

struct TSetupTimes {
  double Wall = 1e300;  // milliseconds, the least of kRepeats
  double Processor = 1e300;
};

// `setup` receives what the last setup returned.
TSetupTimes TimeSetup(TKernelPass& pass, const TRunParams& params, TRunSetup& setup) {
  TSetupTimes times;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const double processor = ProcessMilliseconds();
    const auto before = std::chrono::steady_clock::now();
    setup = pass.SetupRun(params);
    const auto after = std::chrono::steady_clock::now();
    times.Processor = std::min(times.Processor, ProcessMilliseconds() - processor);
    times.Wall =
        std::min(times.Wall, std::chrono::duration<double, std::milli>(after - before).count());
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 720;
  int height = 480;
  if (argc > 3 || (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2)) {
    std::fprintf(stderr, "usage: %s [WxH [adapter]]\n", argv[0]);
    return 2;
  }
  TStderrMessages messages;
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) {
    std::fprintf(stderr, "no Vulkan instance\n");
    return 2;
  }
  const AdapterChoice adapter = ChooseAdapter(GetAdapterIdentifiers(*d3d), argc > 2 ? argv[2] : "");
  if (!adapter.Adapter) {
    std::fprintf(stderr, "%s\n", adapter.Error.c_str());
    return 2;
  }
  TBenchmark benchmark(messages, d3d, *adapter.Adapter, {});
  if (!benchmark.HasDevice()) {
    return 2;
  }
  std::printf("%s, %dx%d\n", benchmark.KernelPass().Adapter().Name.c_str(), width, height);
  std::printf("%-10s %2s %2s %10s %11s %8s %11s %8s %7s %7s\n", "kernel", "r", "t", "setup ms",
              "checked ms", "share", "checked cpu", "share", "worst", "samples");
  int wrong = 0;
  for (int32_t row : RunOrder) {
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        TKernelPass& pass = benchmark.KernelPass();
        TRunSetup unchecked;
        TRunSetup checked;
        const TSetupTimes plain =
            TimeSetup(pass, {TestInfos[row], width, height, r, t, false}, unchecked);
        const TSetupTimes full =
            TimeSetup(pass, {TestInfos[row], width, height, r, t, true}, checked);
        if (!unchecked.Pass || (!checked.Pass && !checked.Failure.Verification)) {
          const TRunResult& failure = unchecked.Pass ? checked.Failure : unchecked.Failure;
          std::fprintf(stderr, "%s\n", failure.Message.c_str());
          return 1;
        }
        const TVerification& check =
            checked.Pass ? *checked.Verification : *checked.Failure.Verification;
        wrong += checked.Pass ? 0 : 1;
        const double runMilliseconds = 1e3 * kRunSeconds;
        std::printf("%-10s %2d %2d %10.1f %11.1f %7.2f%% %11.1f %7.2f%% %7.2f %7d%s\n",
                    pass.KernelResourceName().c_str(), r, t, plain.Wall, full.Wall,
                    100.0 * full.Wall / runMilliseconds, full.Processor,
                    100.0 * full.Processor / runMilliseconds, check.WorstDifference,
                    check.SamplesCompared, checked.Pass ? "" : "  WRONG OUTPUT");
      }
    }
  }
  std::printf("share: of a run's %.0f seconds of samples; worst: steps of the 16-bit scale\n",
              kRunSeconds);
  return wrong == 0 ? 0 : 1;
}
