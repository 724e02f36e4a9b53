// SPDX-License-Identifier: Apache-2.0
// How the device's own phase times follow the work: the filter's time at r = 4 against r = 1
// at the same t (81 against 9 candidates a texel: near 9 times, by 2 to 18 times where a
// device does short kernels less well or a load stretches the longer passes more), and the
// upload's and the read-back's at 1440x1080 against 720x480 (4.5 times the bytes; up to three
// times that where the larger frames leave the processor's caches). Each figure is the
// median of a run's passes; r = 1 is measured before and after r = 4, so that a load that
// comes or goes meanwhile weighs on both.
// Usage: bench_phase_scaling [ADAPTER]   (default 0; see taluvic-cli --list-adapters)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmark.h"
#include "stderr_messages.h"

namespace {

constexpr int32_t kPasses = 24;

// Each phase's median over `kPasses` passes of the run; exits on work that failed.
TPhaseTimes MedianPhases(TBenchmark& benchmark, const TTestInfo& test, int32_t width,
                         int32_t height, int32_t radius) {
  TRunSetup setup = benchmark.KernelPass().SetupRun({test, width, height, radius, 0});
  if (!setup.Pass || !setup.Phases.Run) {
    std::fprintf(stderr, "%s\n",
                 setup.Pass ? "the adapter cannot time its phases" : setup.Failure.Message.c_str());
    std::exit(2);
  }
  const auto pass = [&](int32_t frame) {
    if (const TCallResult result = setup.Pass(frame); result.Failed()) {
      std::fprintf(stderr, "%s\n", FailureMessage(result).c_str());
      std::exit(1);
    }
  };
  pass(0);
  setup.Phases.Run(true);
  setup.Phases.Take();
  std::vector<TPhaseTimes> passes;
  for (int32_t frame = 1; frame <= kPasses; ++frame) {
    pass(frame);
    passes.push_back(setup.Phases.Take());
  }
  setup.Phases.Run(false);
  const auto median = [&](double TPhaseTimes::*phase) {
    std::vector<double> values;
    for (const TPhaseTimes& times : passes) {
      values.push_back(times.*phase);
    }
    std::nth_element(values.begin(), values.begin() + kPasses / 2, values.end());
    return values[kPasses / 2];
  };
  TPhaseTimes times;
  times.UploadSeconds = median(&TPhaseTimes::UploadSeconds);
  times.FilterSeconds = median(&TPhaseTimes::FilterSeconds);
  times.ReadBackSeconds = median(&TPhaseTimes::ReadBackSeconds);
  return times;
}

void PrintRatio(const char* what, double ratio, double least, double most) {
  std::printf("%-40s %7.2f  (%s %.1f to %.1f)\n", what, ratio,
              ratio >= least && ratio <= most ? "within" : "OUTSIDE", least, most);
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
  D3DADAPTER_IDENTIFIER9 adapter{};
  d3d->GetAdapterIdentifier(adapterIndex, 0, &adapter);
  std::printf("%s; medians of %d passes\n", adapter.Description.c_str(), kPasses);

  const double before = MedianPhases(benchmark, TestInfos[1], 360, 240, 1).FilterSeconds;
  const double r4 = MedianPhases(benchmark, TestInfos[1], 360, 240, 4).FilterSeconds;
  const double after = MedianPhases(benchmark, TestInfos[1], 360, 240, 1).FilterSeconds;
  PrintRatio("filter, r = 4 / r = 1 (360x240, t = 0)", r4 / ((before + after) / 2), 2.0, 18.0);

  const TPhaseTimes small = MedianPhases(benchmark, TestInfos[0], 720, 480, 1);
  const TPhaseTimes large = MedianPhases(benchmark, TestInfos[0], 1440, 1080, 1);
  constexpr double kBytes = 1440.0 * 1080 / (720 * 480);
  PrintRatio("upload, 1440x1080 / 720x480", large.UploadSeconds / small.UploadSeconds, 1.0,
             3 * kBytes);
  PrintRatio("read-back, 1440x1080 / 720x480", large.ReadBackSeconds / small.ReadBackSeconds, 1.0,
             3 * kBytes);
  return 0;
}
