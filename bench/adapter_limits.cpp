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

int main(int argc, char** argv) {
  TStderrMessages messages;
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  const UINT adapterIndex = argc > 1 ? static_cast<UINT>(std::stoul(argv[1])) : 0;
  TBenchmark benchmark(messages, d3d, adapterIndex, {});
  if (!benchmark.HasDevice()) {
    return 2;
  }
  const TSweepPlan plan;
  const std::optional<TAdapterLimits> first = benchmark.KernelPass().MeasureLimits(plan, 720, 480);
  const std::optional<TAdapterLimits> second = benchmark.KernelPass().MeasureLimits(plan, 720, 480);
  if (!first || !second) {
    std::fprintf(stderr, "the device cannot time its phases\n");
    return 1;
  }
  std::printf("arithmetic peak: %.3f G candidates/s, then %.3f G (%.3f)\n",
              first->CandidatesPerSecond / 1e9, second->CandidatesPerSecond / 1e9,
              second->CandidatesPerSecond / first->CandidatesPerSecond);
  for (size_t k = 0; k < first->Transfers.size(); ++k) {
    const TTransferLimits& a = first->Transfers[k];
    const TTransferLimits& b = second->Transfers[k];
    std::printf("%s: upload %.2f GB/s then %.2f (%.3f), read-back %.2f GB/s then %.2f (%.3f)\n",
                plan.Test(a.TestPos).Name.c_str(), a.UploadBytesPerSecond / 1e9,
                b.UploadBytesPerSecond / 1e9, b.UploadBytesPerSecond / a.UploadBytesPerSecond,
                a.ReadBackBytesPerSecond / 1e9, b.ReadBackBytesPerSecond / 1e9,
                b.ReadBackBytesPerSecond / a.ReadBackBytesPerSecond);
  }
  const double sampled = static_cast<double>(plan.RunCount()) * kSamplesPerRun * 1.0;
  std::printf("measuring: %.3f s and %.3f s, %.2f%% of a default sweep's %.0f s of samples\n",
              first->MeasuringSeconds, second->MeasuringSeconds,
              100.0 * first->MeasuringSeconds / sampled, sampled);
  return 0;
}
