// SPDX-License-Identifier: Apache-2.0
// The device's own time for the phases of frame passes, on the CPU device and on the test
// adapter, with the validation layer on: each phase is timed, and together they fit in the
// frames' wall time. How they follow the work is bench_phase_scaling's to measure.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "benchmark.h"
#include "recorded_messages.h"
#include "validation.h"

namespace {

enum class TDeviceKind { Cpu, TestAdapter };

class PhaseTimesTest : public ::testing::TestWithParam<TDeviceKind> {
 protected:
  void SetUp() override {
    // A job of the CPU device waits for the last of its threads, one per processor: on a
    // machine shared with other work, hardly a pass runs with none of them preempted. Two
    // threads leave passes that do, whose phases the tests compare. Two processors of their
    // own, as far as there are: the idle threads of another test's device spin a while.
    if (GetParam() == TDeviceKind::Cpu) {
      cpu_set_t processors;
      ASSERT_EQ(sched_getaffinity(0, sizeof processors, &processors), 0);
      std::vector<int> allowed;
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &processors)) {
          allowed.push_back(cpu);
        }
      }
      const size_t first =
          2 * (static_cast<size_t>(getpid()) % std::max<size_t>(1, allowed.size() / 2));
      cpu_set_t two;
      CPU_ZERO(&two);
      for (size_t k = first; k < std::min(first + 2, allowed.size()); ++k) {
        CPU_SET(allowed[k], &two);
      }
      ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    }
    auto d3d = CreateValidatedDirect3D9(Validation);
    ASSERT_TRUE(d3d);
    const UINT adapter =
        GetParam() == TDeviceKind::Cpu ? CpuDeviceAdapter(*d3d) : ChooseTestAdapter(*d3d);
    Benchmark = std::make_unique<TBenchmark>(Messages, std::move(d3d), adapter, TSweepOptions{});
    ASSERT_TRUE(Benchmark->HasDevice());
  }
  ~PhaseTimesTest() override {
    Benchmark.reset();
    ExpectNoValidationMessages(Validation);
  }

  // `frames` passes of a run, after one untimed pass that fills the frame cache, timed on
  // the device and on the host's clock: their sums, and each phase's median of one pass.
  // Other work on a shared machine stretches a long pass about as much as a short one, so
  // the medians of two runs compare where the least would favour the shorter pass.
  struct TMeasured {
    TPhaseTimes Sum;
    TPhaseTimes Median;
  };
  TMeasured Measure(const TTestInfo& test, int32_t width, int32_t height, int32_t radius,
                    int32_t temporal, int32_t frames) {
    TRunSetup setup =
        Benchmark->KernelPass().SetupRun({test, width, height, radius, temporal, false});
    EXPECT_TRUE(setup.Pass) << setup.Failure.Message;
    EXPECT_TRUE(setup.Phases.Run) << "the device cannot time its phases";
    if (!setup.Pass || !setup.Phases.Run) {
      return {};
    }
    EXPECT_FALSE(setup.Pass(0).Failed());
    setup.Phases.Run(true);
    setup.Phases.Take();
    TMeasured measured;
    std::vector<TPhaseTimes> passes;
    for (int32_t k = 1; k <= frames; ++k) {
      const auto before = std::chrono::steady_clock::now();
      EXPECT_FALSE(setup.Pass(k).Failed());
      const auto after = std::chrono::steady_clock::now();
      TPhaseTimes& pass = passes.emplace_back(setup.Phases.Take());
      pass.Frames = 1;
      pass.WallSeconds = std::chrono::duration<double>(after - before).count();
      TPhaseTimes& sum = measured.Sum;
      sum.Frames += pass.Frames;
      sum.WallSeconds += pass.WallSeconds;
      sum.UploadSeconds += pass.UploadSeconds;
      sum.FilterSeconds += pass.FilterSeconds;
      sum.ReadBackSeconds += pass.ReadBackSeconds;
    }
    setup.Phases.Run(false);
    const auto median = [&](double TPhaseTimes::*phase) {
      std::vector<double> values;
      for (const TPhaseTimes& pass : passes) {
        values.push_back(pass.*phase);
      }
      std::nth_element(values.begin(), values.begin() + frames / 2, values.end());
      return values[frames / 2];
    };
    measured.Median.UploadSeconds = median(&TPhaseTimes::UploadSeconds);
    measured.Median.FilterSeconds = median(&TPhaseTimes::FilterSeconds);
    measured.Median.ReadBackSeconds = median(&TPhaseTimes::ReadBackSeconds);
    return measured;
  }

  ValidationRecorder Validation;
  TRecordedMessages Messages;
  std::unique_ptr<TBenchmark> Benchmark;
};

// Each phase takes time, and together they fit in the frames' wall time: the device works
// within the host's calls, and at most 1% beyond it is left to the two clocks. The host's
// own share (locks, recording, submission) is less than the device's on frames this large.
TEST_P(PhaseTimesTest, ThePhasesAddUpToTheFramesWallTime) {
  const TPhaseTimes phases = Measure(TestInfos[1], 360, 240, 2, 1, 8).Sum;
  EXPECT_GT(phases.UploadSeconds, 0.0);
  EXPECT_GT(phases.FilterSeconds, 0.0);
  EXPECT_GT(phases.ReadBackSeconds, 0.0);
  EXPECT_LE(phases.DeviceSeconds(), 1.01 * phases.WallSeconds);
  EXPECT_LT(phases.HostSeconds(), phases.DeviceSeconds());
}

INSTANTIATE_TEST_SUITE_P(Devices, PhaseTimesTest,
                         ::testing::Values(TDeviceKind::Cpu, TDeviceKind::TestAdapter),
                         [](const auto& info) {
                           return info.param == TDeviceKind::Cpu ? "CpuDevice" : "TestAdapter";
                         });

}  // namespace
