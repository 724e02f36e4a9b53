// SPDX-License-Identifier: Apache-2.0
// The adapter's own limits against what its kernels do, on the CPU device and on the test
// adapter, with the validation layer on. A kernel that beats the arithmetic peak, or a
// frame pass whose copies beat the bandwidth measured at its size and formats, shows a
// wrong limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "benchmark.h"
#include "limits_probe.h"
#include "limits_summary.h"
#include "recorded_messages.h"
#include "validation.h"

namespace {

enum class TDeviceKind { Cpu, TestAdapter };

// Every catalogue row, Test1's too: each is a family of kernels.
TSweepPlan EveryKernel() {
  std::vector<int32_t> rows;
  for (int32_t row = 0; row < static_cast<int32_t>(TestInfos.size()); ++row) {
    rows.push_back(row);
  }
  return TSweepPlan(rows);
}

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

// Each figure the higher of two measurings: on a machine shared with other work, a load that
// comes or goes while the kernels run would weigh on one measuring alone.
TAdapterLimits Higher(const TAdapterLimits& a, const TAdapterLimits& b) {
  TAdapterLimits higher = a;
  higher.CandidatesPerSecond = std::max(a.CandidatesPerSecond, b.CandidatesPerSecond);
  for (size_t k = 0; k < higher.Transfers.size(); ++k) {
    TTransferLimits& transfer = higher.Transfers[k];
    transfer.UploadBytesPerSecond =
        std::max(transfer.UploadBytesPerSecond, b.Transfers[k].UploadBytesPerSecond);
    transfer.ReadBackBytesPerSecond =
        std::max(transfer.ReadBackBytesPerSecond, b.Transfers[k].ReadBackBytesPerSecond);
  }
  return higher;
}

// Every kernel at every t and r, its phases over a few passes against the limits measured at
// its frames' size, as a sweep's are, before and after the kernels.
TEST_P(AdapterLimitsTest, NoKernelBeatsTheAdaptersLimits) {
  TSweepResult sweep(EveryKernel(), 360, 240);
  const std::optional<TAdapterLimits> before =
      Benchmark->KernelPass().MeasureLimits(sweep.Plan, sweep.FrameWidth, sweep.FrameHeight);
  ASSERT_TRUE(before) << "the device cannot time its phases";
  ASSERT_EQ(before->Transfers.size(), TestInfos.size());
  EXPECT_GT(before->CandidatesPerSecond, 0.0);
  for (int32_t index = 0; index < sweep.Plan.RunCount(); ++index) {
    const TRunKey key = sweep.Plan.Run(index);
    if (key.Temporal <= sweep.Plan.Test(key.TestPos).LargestTemporal) {
      sweep.Runs[static_cast<size_t>(index)].Phases = TimedPasses(sweep, key, 4);
    }
  }
  const std::optional<TAdapterLimits> after =
      Benchmark->KernelPass().MeasureLimits(sweep.Plan, sweep.FrameWidth, sweep.FrameHeight);
  ASSERT_TRUE(after);
  sweep.Limits = Higher(*before, *after);
  for (int32_t index = 0; index < sweep.Plan.RunCount(); ++index) {
    const TRunKey key = sweep.Plan.Run(index);
    if (key.Temporal > sweep.Plan.Test(key.TestPos).LargestTemporal) {
      continue;
    }
    const std::optional<TLimitShares> shares = RunLimitShares(sweep, index);
    ASSERT_TRUE(shares);
    const std::string run = sweep.Plan.Test(key.TestPos).Name +
                            " t=" + std::to_string(key.Temporal) +
                            " r=" + std::to_string(key.Radius);
    EXPECT_LE(shares->Filter, 1.0) << run;
    EXPECT_LE(shares->Upload, 1.0) << run;
    EXPECT_LE(shares->ReadBack, 1.0) << run;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, AdapterLimitsTest,
                         ::testing::Values(TDeviceKind::Cpu, TDeviceKind::TestAdapter),
                         [](const auto& info) {
                           return info.param == TDeviceKind::Cpu ? "CpuDevice" : "TestAdapter";
                         });

}  // namespace
