// SPDX-License-Identifier: Apache-2.0
// The CPU device against the processor's ceiling and against lavapipe, in one run. For
// every family at (t, r) = (0, 1), (0, 4), (2, 1) and (2, 4): candidate samples per second of
// the frame pass (upload, draw, read-back) on the CPU device and on the first Vulkan CPU
// implementation, each the best of several turns of passes; and the ceiling, the CPU
// device's own per-candidate arithmetic held in registers on every thread, three
// independent candidates at a time (no loads, no loop over a window). Candidates = output
// samples x (2t + 1)(2r + 1)^2.
//
// The three take turns of 0.1 s, round after round (ceiling, CPU device, lavapipe): the
// rates given are the best turns, and each ratio is the median over rounds of the ratio of
// the two turns of one round, so that a change in the machine's speed weighs on both
// sides alike. Each rate is also taken per second of processor time the process used,
// which others' load changes less: the "busy" ratio compares the CPU device with the
// ceiling so. A run whose pass fails gets no figure.
//
// Then the steadiness of the shortest passes (r = 1, t = 0) on the CPU device: 20 samples
// of a run taken as the host takes them (its bench thread: a pause of 1 ms between
// frames), at 720x480 and at 180x120, and their spread: how far the worst falls below
// the best. The ceiling's arithmetic in passes of as many candidates, row by row as the
// CPU device takes them, sampled alike, gives the spread of the machine itself beside them.
// The load average is given before and after, as the machine may be shared.
// Usage: bench_cpu_device [WxH]   (default 720x480, for the first table)
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "bench_thread.h"
#include "benchmark.h"
#include "bootstrap.h"
#include "catalogue/kernel_names.h"
#include "d3d9/adapter_choice.h"
#include "d3d9/cpu/ceiling.h"
#include "d3d9/cpu/simd.h"
#include "d3d9/cpu/worker_pool.h"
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

// Work whose rates are measured: each call of Run does Amount of it.
struct Measured {
  std::function<void()> Run;
  double Amount = 0.0;
  Rate Best;                // of every turn so far
  std::vector<Rate> Turns;  // every turn's, in order

  // Calls Run until the turn has lasted `seconds`, and keeps the turn's rates when they are
  // the best yet. A turn, not a call, is timed: the processor time of the process counts
  // other threads' work only at the scheduler's ticks, which would weigh on short calls.
  void Turn(double seconds) {
    const auto wallBefore = std::chrono::steady_clock::now();
    const double busyBefore = ProcessSeconds();
    int calls = 0;
    do {
      Run();
      ++calls;
    } while (SecondsSince(wallBefore) < seconds);
    const Rate rate{calls * Amount / SecondsSince(wallBefore),
                    calls * Amount / (ProcessSeconds() - busyBefore)};
    Turns.push_back(rate);
    Best.Wall = std::max(Best.Wall, rate.Wall);
    Best.Busy = std::max(Best.Busy, rate.Busy);
  }
};

// The median over rounds of the ratio of `work`'s turn to `baseline`'s turn of the same
// round (the baseline's last turns are those of work's rounds). On a machine whose speed
// moves from one turn to the next, best against best would set the best of many baseline
// turns against the best of fewer.
Rate PairedRatio(const Measured& work, const Measured& baseline) {
  const std::size_t rounds = work.Turns.size();
  const std::size_t first = baseline.Turns.size() - rounds;
  std::vector<double> wall;
  std::vector<double> busy;
  for (std::size_t k = 0; k < rounds; ++k) {
    wall.push_back(work.Turns[k].Wall / baseline.Turns[first + k].Wall);
    busy.push_back(work.Turns[k].Busy / baseline.Turns[first + k].Busy);
  }
  return {Median(wall), Median(busy)};
}

// Gives each of `works` a turn of 0.1 s or one call, round after round, at least `rounds`
// rounds and `atLeast` seconds.
void TakeTurns(const std::vector<Measured*>& works, int rounds, double atLeast) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < rounds || SecondsSince(start) < atLeast; ++k) {
    for (Measured* work : works) {
      work->Turn(0.1);
    }
  }
}

// The register-held arithmetic on every thread, in bursts of some 100 ms.
Measured Ceiling() {
  const int threads = tbb::this_task_arena::max_concurrency();
  const std::int64_t iterations = 20'000'000;
  return {[threads] {
            std::vector<float> sinks(threads);
            tbb::parallel_for(0, threads,
                              [&](int k) { sinks[k] = cpu_simd::CeilingLoop(iterations); });
          },
          double(threads) * iterations * cpu_simd::Lanes(),
          {},
          {}};
}

// One run's frame pass on a device, set up and passed once untimed; no pass when the
// setup fails. The first failed pass is told on standard error and sets `Failed`.
struct RunPass {
  TRunSetup Setup;
  int32_t FrameNo = 0;
  bool Failed = false;

  RunPass(TBenchmark& device, const TRunParams& params)
      : Setup(device.KernelPass().SetupRun(params)) {
    if (!Setup.Pass) {
      std::fprintf(stderr, "%s\n", Setup.Failure.Message.c_str());
      Failed = true;
      return;
    }
    Pass();
  }
  void Pass() {
    if (Failed) {
      return;
    }
    if (const TCallResult result = Setup.Pass(FrameNo++); result.Failed()) {
      std::fprintf(stderr, "%s\n", FailureMessage(result).c_str());
      Failed = true;
    }
  }
};

void PrintLoadAverage(const char* when) {
  double load[3] = {};
  if (getloadavg(load, 3) == 3) {
    std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
  }
}

// Samples of a run's passes as the host times them, or none when a pass failed.
std::optional<std::vector<TSample>> HostSamples(const TFramePass& pass, int count) {
  TSteadyClock clock;
  TSystemProbe machine;
  std::vector<TSample> samples;
  while (static_cast<int>(samples.size()) < count) {
    TBenchThread thread(pass, clock, machine, [](TRunMessage, uint64_t) {});
    const TRunResult result = thread.Join();
    if (result.Status != TRunStatus::Measured) {
      std::fprintf(stderr, "%s\n", result.Message.c_str());
      return std::nullopt;
    }
    samples.insert(samples.end(), result.Samples.begin(), result.Samples.end());
  }
  samples.resize(count);
  return samples;
}

void PrintSpread(const std::string& what, const std::string& frames,
                 const std::optional<std::vector<TSample>>& samples) {
  if (!samples) {
    std::printf("%-10s %9s   failed: see the message above\n", what.c_str(), frames.c_str());
    return;
  }
  const auto [worst, best] =
      std::minmax_element(samples->begin(), samples->end(),
                          [](const TSample& a, const TSample& b) { return a.Rate() < b.Rate(); });
  std::printf("%-10s %9s %9.0f %9.0f %6.1f%%\n", what.c_str(), frames.c_str(), best->Rate(),
              worst->Rate(), 100.0 * (1.0 - worst->Rate() / best->Rate()));
}

// The spread of the shortest passes' samples at each size, every family; and beside them
// the ceiling's arithmetic taken as frame passes of as many candidates, a row's at a time,
// on threads that wait between passes as the CPU device's do: the spread the machine itself
// gives. Not one share per thread: a thread a little late, and another takes its share
// after its own, a pass twice as long (such passes spread by 20 to 40% here).
void PrintSteadiness(TBenchmark& cpu) {
  const int kSamples = 20;
  struct Size {
    int Width, Height;
  };
  std::printf("\nsteadiness of r = 1, t = 0: %d samples as the host takes them\n", kSamples);
  std::printf("%-10s %9s %9s %9s %7s\n", "kernel", "frames", "best fps", "worst fps", "spread");
  WorkerPool pool(ProcessorThreads());
  std::vector<float> sinks(pool.Threads());
  for (const Size size : {Size{720, 480}, Size{180, 120}}) {
    const std::string frames = std::to_string(size.Width) + "x" + std::to_string(size.Height);
    const auto rowIterations = static_cast<std::int64_t>(3.0 * size.Width * 9 / cpu_simd::Lanes());
    const TFramePass ceilingPass = [&](int32_t) {
      pool.Run(size.Height,
               [&](int thread, int) { sinks[thread] += cpu_simd::CeilingLoop(rowIterations); });
      return TCallResult{};
    };
    PrintSpread("ceiling", frames, HostSamples(ceilingPass, kSamples));
    for (const TTestInfo& test : TestInfos) {
      const TRunSetup setup = cpu.KernelPass().SetupRun({test, size.Width, size.Height, 1, 0});
      if (!setup.Pass) {
        std::fprintf(stderr, "%s\n", setup.Failure.Message.c_str());
      }
      PrintSpread(KernelName(test, 1, 0), frames,
                  setup.Pass ? HostSamples(setup.Pass, kSamples) : std::nullopt);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The steadiness table takes half an hour: each line is kept as soon as it is measured,
  // also when standard output is a file and the bench is stopped before its end.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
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
              cpu.KernelPass().Adapter().Name.c_str(), lavapipe.KernelPass().Adapter().Name.c_str(),
              width, height);
  PrintLoadAverage("before");

  struct Radii {
    int T;
    int R;
  };
  const Radii radii[] = {{0, 1}, {0, 4}, {2, 1}, {2, 4}};
  struct Row {
    std::string Kernel;
    int T, R;
    std::optional<Rate> Cpu, Lavapipe;  // the best turns; none when a pass failed
    Rate ToCeiling;                     // the CPU device's, paired by round
    double ToLavapipe = 0.0;
  };
  std::vector<Row> rows;
  Measured ceiling = Ceiling();
  for (int32_t row = 0; row < static_cast<int32_t>(TestInfos.size()); ++row) {
    for (const Radii& tr : radii) {
      const TRunParams params{TestInfos[row], width, height, tr.R, tr.T};
      RunPass cpuRun(cpu, params);
      RunPass lavapipeRun(lavapipe, params);
      const double candidates =
          3.0 * width * height * (2 * tr.T + 1) * (2 * tr.R + 1) * (2 * tr.R + 1);
      Measured cpuPass{[&] { cpuRun.Pass(); }, candidates, {}, {}};
      Measured lavapipePass{[&] { lavapipeRun.Pass(); }, candidates, {}, {}};
      TakeTurns({&ceiling, &cpuPass, &lavapipePass}, 5, 1.0);
      auto rate = [](const RunPass& run, const Measured& pass) {
        return run.Failed ? std::nullopt : std::optional(pass.Best);
      };
      rows.push_back({KernelName(TestInfos[row], tr.R, tr.T), tr.T, tr.R, rate(cpuRun, cpuPass),
                      rate(lavapipeRun, lavapipePass), PairedRatio(cpuPass, ceiling),
                      PairedRatio(cpuPass, lavapipePass).Wall});
    }
  }

  std::printf("ceiling: %.2f G candidates/s, %.2f G per processor-second\n\n",
              ceiling.Best.Wall / 1e9, ceiling.Best.Busy / 1e9);
  std::printf("%-10s %2s %2s %9s %9s %9s %10s %9s\n", "kernel", "t", "r", "CPU G/s", "lavapipe",
              "/ceiling", "/lavapipe", "busy");
  for (const Row& row : rows) {
    if (!row.Cpu || !row.Lavapipe) {
      std::printf("%-10s %2d %2d   failed: see the message above\n", row.Kernel.c_str(), row.T,
                  row.R);
      continue;
    }
    std::printf("%-10s %2d %2d %9.2f %9.3f %8.0f%% %9.1fx %8.0f%%\n", row.Kernel.c_str(), row.T,
                row.R, row.Cpu->Wall / 1e9, row.Lavapipe->Wall / 1e9, 100.0 * row.ToCeiling.Wall,
                row.ToLavapipe, 100.0 * row.ToCeiling.Busy);
  }
  PrintSteadiness(cpu);
  PrintLoadAverage("after");
  return 0;
}
