// The CPU device against the processor's ceiling and against lavapipe, in one run. For
// every family at (t, r) = (0, 1), (0, 4) and (2, 4): candidate samples per second of
// the frame pass (upload, draw, read-back) on the CPU device and on the first Vulkan CPU
// implementation, each the best of several passes; and the ceiling, the CPU device's own
// per-candidate arithmetic held in registers on every thread (no loads, no loop over a
// window). Candidates = output samples x (2t + 1)(2r + 1)^2.
// Usage: bench_cpu_device [WxH]   (default 720x480)
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "benchmark.h"
#include "d3d9/adapter_choice.h"
#include "d3d9/cpu/simd.h"
#include "stderr_messages.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Candidates per second of the register-held arithmetic on every thread: best of three.
double CeilingRate() {
  const int threads = tbb::this_task_arena::max_concurrency();
  const std::int64_t iterations = 20'000'000;
  double best = 0.0;
  for (int repeat = 0; repeat < 3; ++repeat) {
    std::vector<float> sinks(threads);
    const Clock::time_point start = Clock::now();
    tbb::parallel_for(0, threads, [&](int k) { sinks[k] = cpu_simd::CeilingLoop(iterations); });
    const double seconds = Seconds(start);
    best = std::max(best, double(threads) * iterations * cpu_simd::Lanes() / seconds);
  }
  return best;
}

// Candidates per second of one run's frame pass: the best pass after one untimed, over
// at least three passes and a second.
double PassRate(TBenchmark& device, int32_t row, int width, int height, int r, int t) {
  const TFramePass pass = device.KernelPass().SetupRun({TestInfos[row], width, height, r, t});
  if (!pass) {
    return 0.0;
  }
  int32_t frameNo = 0;
  pass(frameNo++);
  double best = 1e30;
  const Clock::time_point start = Clock::now();
  for (int passes = 0; passes < 3 || Seconds(start) < 1.0; ++passes) {
    const Clock::time_point before = Clock::now();
    pass(frameNo++);
    best = std::min(best, Seconds(before));
  }
  const double samples = 3.0 * width * height;
  return samples * (2 * t + 1) * (2 * r + 1) * (2 * r + 1) / best;
}

std::optional<UINT> FirstOfKind(IDirect3D9& d3d, D3DADAPTERKIND kind) {
  const std::vector<D3DADAPTER_IDENTIFIER9> adapters = GetAdapterIdentifiers(d3d);
  for (UINT i = 0; i < adapters.size(); ++i) {
    if (adapters[i].Kind == kind) {
      return i;
    }
  }
  return std::nullopt;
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
  const auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) {
    std::fprintf(stderr, "no Vulkan instance\n");
    return 2;
  }
  const std::optional<UINT> cpuAdapter = FirstOfKind(*d3d, D3DADAPTERKIND::Processor);
  const std::optional<UINT> lavapipeAdapter = FirstOfKind(*d3d, D3DADAPTERKIND::Cpu);
  if (!cpuAdapter || !lavapipeAdapter) {
    std::fprintf(stderr, "needs the CPU device and a Vulkan CPU implementation\n");
    return 2;
  }
  TBenchmark cpu(messages, d3d, *cpuAdapter, {});
  TBenchmark lavapipe(messages, d3d, *lavapipeAdapter, {});
  if (!cpu.HasDevice() || !lavapipe.HasDevice()) {
    return 2;
  }
  std::printf("CPU device: %s\nlavapipe:   %s\nframes %dx%d\n\n",
              cpu.KernelPass().AdapterDescription().c_str(),
              lavapipe.KernelPass().AdapterDescription().c_str(), width, height);

  double ceiling = CeilingRate();
  struct Radii {
    int T;
    int R;
  };
  const Radii radii[] = {{0, 1}, {0, 4}, {2, 4}};
  struct Row {
    std::string Kernel;
    int T, R;
    double Cpu, Lavapipe;
  };
  std::vector<Row> rows;
  for (int32_t row = 0; row < static_cast<int32_t>(TestInfos.size()); ++row) {
    for (const Radii& tr : radii) {
      const double cpuRate = PassRate(cpu, row, width, height, tr.R, tr.T);
      const double lavapipeRate = PassRate(lavapipe, row, width, height, tr.R, tr.T);
      rows.push_back({KernelName(TestInfos[row], tr.R, tr.T), tr.T, tr.R, cpuRate, lavapipeRate});
    }
  }
  // Measured again after the passes, in case something else held the processor at first.
  ceiling = std::max(ceiling, CeilingRate());

  std::printf("ceiling: %.2f G candidates/s\n\n", ceiling / 1e9);
  std::printf("%-10s %2s %2s %12s %12s %12s %12s\n", "kernel", "t", "r", "CPU G/s", "lavapipe G/s",
              "CPU/ceiling", "CPU/lavapipe");
  for (const Row& row : rows) {
    std::printf("%-10s %2d %2d %12.2f %12.3f %11.0f%% %11.1fx\n", row.Kernel.c_str(), row.T, row.R,
                row.Cpu / 1e9, row.Lavapipe / 1e9, 100.0 * row.Cpu / ceiling,
                row.Cpu / row.Lavapipe);
  }
  return 0;
}
