// SPDX-License-Identifier: Apache-2.0
// The adapter's own limits against what its kernels do, on the CPU device and on the test
// adapter, with the validation layer on. A kernel that beats the arithmetic peak, or a
// frame pass whose copies beat the bandwidth measured at its size and formats, shows a
// wrong limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "benchmark.h"
#include "limit_shares.h"
#include "recorded_messages.h"
#include "validation.h"

namespace {

enum class TDeviceKind { Cpu, TestAdapter };

// What a shared machine's load may give a kernel's passes over the limits measured beside
// them: a load that eases while the kernel runs, after it weighed on every round of both
// measurings. A limit that a kernel beats by more is a wrong limit.
constexpr double kLoadMargin = 0.15;

class AdapterLimitsTest : public ::testing::TestWithParam<TDeviceKind> {
 protected:
  void SetUp() override {
    auto d3d = CreateValidatedDirect3D9(Validation);
    ASSERT_TRUE(d3d);
    const UINT adapter =
        GetParam() == TDeviceKind::Cpu ? CpuDeviceAdapter(*d3d) : ChooseTestAdapter(*d3d);
    Benchmark = std::make_unique<TBenchmark>(Messages, std::move(d3d), adapter, TSweepOptions{});
    ASSERT_TRUE(Benchmark->HasDevice());
  }
  ~AdapterLimitsTest() override {
    Benchmark.reset();
    ExpectNoValidationMessages(Validation);
    EXPECT_TRUE(Messages.Shown.empty()) << Messages.Shown.front().second;
  }

  TAdapterLimits Limits(const TSweepResult& sweep) {
    const TLimitsMeasuring measuring =
        Benchmark->KernelPass().MeasureLimits(sweep.Plan, sweep.FrameWidth, sweep.FrameHeight);
    EXPECT_TRUE(measuring.Problem.empty()) << measuring.Problem;
    EXPECT_TRUE(measuring.Limits) << "the device cannot time its phases";
    return measuring.Limits.value_or(TAdapterLimits{});
  }

  // `frames` passes of the run after one that fills the frame cache, timed on the device.
  std::vector<TPhaseTimes> TimedPasses(const TSweepResult& sweep, const TRunKey& key,
                                       int32_t frames) {
    TRunSetup setup =
        Benchmark->KernelPass().SetupRun({sweep.Plan.Test(key.TestPos), sweep.FrameWidth,
                                          sweep.FrameHeight, key.Radius, key.Temporal, false});
    EXPECT_TRUE(setup.Pass) << setup.Failure.Message;
    if (!setup.Pass || !setup.Phases.Run) {
      return {};
    }
    EXPECT_FALSE(setup.Pass(0).Failed());
    setup.Phases.Run(true);
    setup.Phases.Take();
    for (int32_t k = 1; k <= frames; ++k) {
      EXPECT_FALSE(setup.Pass(k).Failed());
    }
    TPhaseTimes phases = setup.Phases.Take();
    setup.Phases.Run(false);
    phases.Frames = frames;
    return {phases};
  }

  ValidationRecorder Validation;
  TRecordedMessages Messages;
  std::unique_ptr<TBenchmark> Benchmark;
};

// Each figure the higher of two measurings.
TAdapterLimits Higher(const TAdapterLimits& a, const TAdapterLimits& b) {
  const auto higher = [](std::optional<double> x, std::optional<double> y) {
    return x && y ? std::max(*x, *y) : (x ? x : y);
  };
  TAdapterLimits limits = a;
  limits.CandidatesPerSecond = higher(a.CandidatesPerSecond, b.CandidatesPerSecond);
  for (size_t k = 0; k < limits.Transfers.size() && k < b.Transfers.size(); ++k) {
    TTransferLimits& transfer = limits.Transfers[k];
    transfer.UploadBytesPerSecond =
        higher(transfer.UploadBytesPerSecond, b.Transfers[k].UploadBytesPerSecond);
    transfer.ReadBackBytesPerSecond =
        higher(transfer.ReadBackBytesPerSecond, b.Transfers[k].ReadBackBytesPerSecond);
  }
  return limits;
}

// Every kernel at every t and r at 360x240, each catalogue row's runs between two
// measurings of the limits at its frames' size, as a sweep's are: no run comes out above
// its limits by more than the load's margin. The peak and the bandwidths at that size are
// figures.
TEST_P(AdapterLimitsTest, NoKernelBeatsTheAdaptersLimits) {
  for (int32_t row = 0; row < static_cast<int32_t>(TestInfos.size()); ++row) {
    TSweepResult sweep(TSweepPlan({row}), 360, 240);
    const TTestInfo& test = sweep.Plan.Test(0);
    const TAdapterLimits before = Limits(sweep);
    for (int32_t index = 0; index < sweep.Plan.RunCount(); ++index) {
      const TRunKey key = sweep.Plan.Run(index);
      if (key.Temporal <= test.LargestTemporal) {
        sweep.Runs[static_cast<size_t>(index)].Phases = TimedPasses(sweep, key, 4);
      }
    }
    sweep.Limits = Higher(before, Limits(sweep));
    ASSERT_TRUE(sweep.Limits->CandidatesPerSecond) << test.Name;
    ASSERT_EQ(sweep.Limits->Transfers.size(), 1u);
    for (int32_t index = 0; index < sweep.Plan.RunCount(); ++index) {
      const TRunKey key = sweep.Plan.Run(index);
      if (key.Temporal > test.LargestTemporal) {
        continue;
      }
      const std::optional<TLimitShares> shares = RunLimitShares(sweep, index);
      ASSERT_TRUE(shares);
      const std::string run =
          test.Name + " t=" + std::to_string(key.Temporal) + " r=" + std::to_string(key.Radius);
      for (const auto& [phase, share] :
           {std::pair("filter", shares->Filter), std::pair("upload", shares->Upload),
            std::pair("read-back", shares->ReadBack)}) {
        if (share) {
          EXPECT_LE(*share, 1.0 + kLoadMargin) << run << ", " << phase;
        }
      }
    }
  }
}

// Frames so small that a copy takes next to nothing of the device's clock give a bandwidth
// that is no figure or a finite one, never one divided by a time of 0; frames of the
// default size give every figure.
TEST_P(AdapterLimitsTest, ABandwidthIsAFigureOnlyWhereTheCopiesCanBeTimed) {
  for (const auto [width, height, figures] :
       {std::tuple(12, 6, false), std::tuple(720, 480, true)}) {
    const TAdapterLimits limits = Limits(TSweepResult(TSweepPlan(), width, height));
    ASSERT_FALSE(limits.Transfers.empty());
    for (const TTransferLimits& transfer : limits.Transfers) {
      for (const std::optional<double>& bandwidth :
           {transfer.UploadBytesPerSecond, transfer.ReadBackBytesPerSecond}) {
        EXPECT_TRUE(bandwidth || !figures) << width << "x" << height;
        if (bandwidth) {
          EXPECT_TRUE(std::isfinite(*bandwidth) && *bandwidth > 0.0) << *bandwidth;
        }
      }
    }
  }
}

// The measuring's calls count toward no planned fault: the run's first copy still meets it.
TEST_P(AdapterLimitsTest, MeasuringLeavesAPlannedFaultToTheRun) {
  Benchmark->D3D9().Device()->InjectFault(D3DCALL::UpdateSurface, 1, D3DERR_INVALIDCALL);
  TSweepResult sweep(TSweepPlan({1}), 64, 32);
  Limits(sweep);
  const TRunSetup setup =
      Benchmark->KernelPass().SetupRun({sweep.Plan.Test(0), 64, 32, 1, 0, true});
  EXPECT_FALSE(setup.Pass);
  EXPECT_NE(setup.Failure.Message.find("D3DERR_INVALIDCALL in UpdateSurface"), std::string::npos)
      << setup.Failure.Message;
}

INSTANTIATE_TEST_SUITE_P(Devices, AdapterLimitsTest,
                         ::testing::Values(TDeviceKind::Cpu, TDeviceKind::TestAdapter),
                         [](const auto& info) {
                           return info.param == TDeviceKind::Cpu ? "CpuDevice" : "TestAdapter";
                         });

}  // namespace
