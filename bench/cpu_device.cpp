// The CPU device against the processor's ceiling and against lavapipe, in one run. For
// every family at (t, r) = (0, 1), (0, 4) and (2, 4): candidate samples per second of
// the frame pass (upload, draw, read-back) on the CPU device and on the first Vulkan CPU
// implementation, each the best of several passes; and the ceiling, the CPU device's own
// per-candidate arithmetic held in registers on every thread (no loads, no loop over a
// window). Candidates = output samples x (2t + 1)(2r + 1)^2.
//
// On a machine that others share, wall-clock rates follow their load. Each rate is also
// given per second of processor time the process used, which the load changes far less:
// the "busy" ratio compares the CPU device with the ceiling so.
// Usage: bench_cpu_device [WxH]   (default 720x480)
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "benchmark.h"
#include "d3d9/adapter_choice.h"
#include "d3d9/cpu/simd.h"
#include "stderr_messages.h"

namespace {

// Work per second of wall-clock time and per second of the process's processor time.
struct Rate {
  double Wall = 0.0;
  double Busy = 0.0;
};

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `work` (which does `amount` of it) at least `times` times and `atLeast` seconds,
// and keeps the best of each rate.
Rate BestRate(const std::function<void()>& work, double amount, int times, double atLeast) {
  Rate best;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < times || SecondsSince(start) < atLeast; ++k) {
    const auto wallBefore = std::chrono::steady_clock::now();
    const double busyBefore = ProcessSeconds();
    work();
    const double busy = ProcessSeconds() - busyBefore;
    best.Wall = std::max(best.Wall, amount / SecondsSince(wallBefore));
    best.Busy = std::max(best.Busy, amount / busy);
  }
  return best;
}

// The register-held arithmetic on every thread, in bursts of some 100 ms: the process's
// processor time counts other threads' work only at the scheduler's ticks, which would
// weigh on shorter bursts.
Rate CeilingRate() {
  const int threads = tbb::this_task_arena::max_concurrency();
  const std::int64_t iterations = 20'000'000;
  std::vector<float> sinks(threads);
  return BestRate(
      [&] {
        tbb::parallel_for(0, threads, [&](int k) { sinks[k] = cpu_simd::CeilingLoop(iterations); });
      },
      double(threads) * iterations * cpu_simd::Lanes(), 5, 0.0);
}

// One run's frame pass: the best after one untimed, over five passes and a second.
Rate PassRate(TBenchmark& device, int32_t row, int width, int height, int r, int t) {
  const TRunSetup setup = device.KernelPass().SetupRun({TestInfos[row], width, height, r, t});
  if (!setup.Pass) {
    std::fprintf(stderr, "%s\n", setup.Failure.Message.c_str());
    return {};
  }
  // No rate for work that failed: the first failed pass ends the measurement.
  int32_t frameNo = 0;
  bool failed = false;
  const auto pass = [&] {
    if (const TCallResult result = setup.Pass(frameNo++); result.Failed() && !failed) {
      std::fprintf(stderr, "%s\n", FailureMessage(result).c_str());
      failed = true;
    }
  };
  pass();
  const double candidates = 3.0 * width * height * (2 * t + 1) * (2 * r + 1) * (2 * r + 1);
  const Rate rate = BestRate(pass, candidates, 5, 1.0);
  return failed ? Rate{} : rate;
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
  const std::optional<UINT> cpuAdapter = FirstAdapterOfKind(*d3d, D3DADAPTERKIND::Processor);
  const std::optional<UINT> lavapipeAdapter = FirstAdapterOfKind(*d3d, D3DADAPTERKIND::Cpu);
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

  struct Radii {
    int T;
    int R;
  };
  const Radii radii[] = {{0, 1}, {0, 4}, {2, 4}};
  struct Row {
    std::string Kernel;
    int T, R;
    Rate Cpu, Lavapipe;
  };
  std::vector<Row> rows;
  // Measured before every row; the ratios take the highest.
  Rate ceiling;
  auto measureCeiling = [&] {
    const Rate now = CeilingRate();
    ceiling = {std::max(ceiling.Wall, now.Wall), std::max(ceiling.Busy, now.Busy)};
  };
  for (int32_t row = 0; row < static_cast<int32_t>(TestInfos.size()); ++row) {
    for (const Radii& tr : radii) {
      measureCeiling();
      const Rate cpuRate = PassRate(cpu, row, width, height, tr.R, tr.T);
      const Rate lavapipeRate = PassRate(lavapipe, row, width, height, tr.R, tr.T);
      rows.push_back({KernelName(TestInfos[row], tr.R, tr.T), tr.T, tr.R, cpuRate, lavapipeRate});
    }
  }
  measureCeiling();

  std::printf("ceiling: %.2f G candidates/s, %.2f G per processor-second\n\n", ceiling.Wall / 1e9,
              ceiling.Busy / 1e9);
  std::printf("%-10s %2s %2s %9s %9s %9s %10s %9s\n", "kernel", "t", "r", "CPU G/s", "lavapipe",
              "/ceiling", "/lavapipe", "busy");
  for (const Row& row : rows) {
    std::printf("%-10s %2d %2d %9.2f %9.3f %8.0f%% %9.1fx %8.0f%%\n", row.Kernel.c_str(), row.T,
                row.R, row.Cpu.Wall / 1e9, row.Lavapipe.Wall / 1e9,
                100.0 * row.Cpu.Wall / ceiling.Wall, row.Cpu.Wall / row.Lavapipe.Wall,
                100.0 * row.Cpu.Busy / ceiling.Busy);
  }
  return 0;
}
