// SPDX-License-Identifier: Apache-2.0
// How well an adapter's own limits repeat, and what measuring them costs a sweep: the limits
// of the default plan at 720x480 measured twice, back to back, on one adapter; each figure
// of the second over the first, and the measuring's time beside a default sweep's samples
// (every run's four samples of 1 s, not counting setup, so a lower bound of its length).
// Usage: bench_adapter_limits [ADAPTER]   (default 0; see taluvic-cli --list-adapters)
#include <cstdio>
#include <string>

#include "benchmark.h"
#include "stderr_messages.h"

namespace {

void PrintPair(const char* what, const char* unit, std::optional<double> first,
               std::optional<double> second) {
  if (!first || !second) {
    std::printf("%s: no figure (%s, then %s)\n", what, first ? "one" : "none",
                second ? "one" : "none");
    return;
  }
  std::printf("%s: %.3f %s, then %.3f (%.3f)\n", what, *first / 1e9, unit, *second / 1e9,
              *second / *first);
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
  const TSweepPlan plan;
  const TLimitsMeasuring first = benchmark.KernelPass().MeasureLimits(plan, 720, 480);
  const TLimitsMeasuring second = benchmark.KernelPass().MeasureLimits(plan, 720, 480);
  if (!first.Limits || !second.Limits) {
    std::fprintf(
        stderr, "no limits: %s\n",
        first.Problem.empty() ? "the device cannot time its phases" : first.Problem.c_str());
    return 1;
  }
  PrintPair("arithmetic peak", "G candidates/s", first.Limits->CandidatesPerSecond,
            second.Limits->CandidatesPerSecond);
  for (size_t k = 0; k < first.Limits->Transfers.size(); ++k) {
    const TTransferLimits& a = first.Limits->Transfers[k];
    const TTransferLimits& b = second.Limits->Transfers[k];
    const std::string name = plan.Test(a.TestPos).Name;
    PrintPair((name + " upload").c_str(), "GB/s", a.UploadBytesPerSecond, b.UploadBytesPerSecond);
    PrintPair((name + " read-back").c_str(), "GB/s", a.ReadBackBytesPerSecond,
              b.ReadBackBytesPerSecond);
  }
  const double sampled = static_cast<double>(plan.RunCount()) * kSamplesPerRun * 1.0;
  std::printf("measuring: %.3f s and %.3f s, %.2f%% of a default sweep's %.0f s of samples\n",
              first.Limits->MeasuringSeconds, second.Limits->MeasuringSeconds,
              100.0 * first.Limits->MeasuringSeconds / sampled, sampled);
  return 0;
}
