// SPDX-License-Identifier: Apache-2.0
// The timed work of the benchmark, one frame pass per iteration, for every run
// of the sweep on the default adapter, at a small frame size so a whole table
// takes seconds. Counters: frames per second and candidate samples per second
// (each output sample weighs (2t + 1)(2r + 1)^2 candidates).
// Usage: bench_frame_pass [--benchmark_filter=PS3...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "benchmark.h"
#include "catalogue/kernel_names.h"
#include "score_rules.h"
#include "stderr_messages.h"

namespace {

constexpr int32_t kFrameWidth = 180;
constexpr int32_t kFrameHeight = 120;

TBenchmark& Device() {
  static TStderrMessages messages;
  static TBenchmark device(messages, D3DADAPTER_DEFAULT, {});
  return device;
}

void FramePass(benchmark::State& state, int32_t row, int32_t radius, int32_t temporal) {
  if (!Device().HasDevice()) {
    state.SkipWithError("no device");
    return;
  }
  const TRunSetup setup =
      Device().KernelPass().SetupRun({TestInfos[row], kFrameWidth, kFrameHeight, radius, temporal});
  if (!setup.Pass) {
    state.SkipWithError(setup.Failure.Message.c_str());
    return;
  }
  int32_t frameNo = 0;
  for (auto _ : state) {
    if (const TCallResult result = setup.Pass(frameNo++); result.Failed()) {
      state.SkipWithError(FailureMessage(result).c_str());
      break;
    }
  }
  const double candidates = CandidateSamplesPerFrame(kFrameWidth, kFrameHeight, radius, temporal);
  state.counters["fps"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
  state.counters["candidates/s"] =
      benchmark::Counter(state.iterations() * candidates, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int32_t row = 0; row < static_cast<int32_t>(TestInfos.size()); ++row) {
    for (int32_t t = 0; t <= kMaxTemporal; ++t) {
      for (int32_t r = kMinRadius; r <= kMaxRadius; ++r) {
        const std::string name = KernelName(TestInfos[row], r, t) + "/r" + std::to_string(r);
        benchmark::RegisterBenchmark(name.c_str(), FramePass, row, r, t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
