// SPDX-License-Identifier: Apache-2.0
// A device lost in the middle of a sweep, on the CPU device and on the test adapter with
// the validation layer on: the benchmark makes a new device on the same adapter, found by
// its UUID, and the sweep goes on; when no device can be made it ends at the lost run.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <array>
#include <vector>

#include "benchmark.h"
#include "d3d9/ref_counted.h"
#include "recorded_messages.h"
#include "validation.h"

namespace {

constexpr int kTimeoutMs = 600'000;

// Hands a Direct3D object's adapters on in reverse order once it has made a device, as
// adapters may be renumbered while a device is lost, and can refuse every device after
// the first.
class TRenumberingDirect3D9 final : public RefCounted<IDirect3D9> {
 public:
  TRenumberingDirect3D9(ComPtr<IDirect3D9> inner, bool refuseLater)
      : FInner(std::move(inner)), FRefuseLater(refuseLater) {}

  UINT GetAdapterCount() override { return FInner->GetAdapterCount(); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                               D3DADAPTER_IDENTIFIER9* identifier) override {
    return FInner->GetAdapterIdentifier(Inner(adapter), flags, identifier);
  }
  std::vector<D3DLEFTOUTADAPTER> GetLeftOutAdapters() override {
    return FInner->GetLeftOutAdapters();
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* presentParameters,
                       IDirect3DDevice9** device) override {
    if (FRefuseLater && !Made.empty()) {
      return D3DERR_NOTAVAILABLE;
    }
    const UINT inner = Inner(adapter);
    const HRESULT result =
        FInner->CreateDevice(inner, type, focusWindow, behaviorFlags, presentParameters, device);
    if (SUCCEEDED(result)) {
      D3DADAPTER_IDENTIFIER9 identifier{};
      FInner->GetAdapterIdentifier(inner, 0, &identifier);
      Made.push_back(identifier.DeviceIdentifier);
    }
    return result;
  }

  std::vector<std::array<std::uint8_t, 16>> Made;  // the UUID of each device's adapter

 private:
  UINT Inner(UINT adapter) {
    return Made.empty() ? adapter : FInner->GetAdapterCount() - 1 - adapter;
  }

  ComPtr<IDirect3D9> FInner;
  bool FRefuseLater;
};

enum class TDeviceKind { Cpu, TestAdapter };

class LostDeviceTest : public ::testing::TestWithParam<TDeviceKind> {
 protected:
  ~LostDeviceTest() override { ExpectNoValidationMessages(Validation); }

  // A sweep of Test2 on 16x8 frames whose second run loses the device in its check; the
  // adapter's UUID and the sweep's result.
  TSweepResult LoseTheSecondRun(bool refuseNewDevices) {
    ComPtr<IDirect3D9> inner = CreateValidatedDirect3D9(Validation);
    EXPECT_TRUE(inner);
    const UINT adapter =
        GetParam() == TDeviceKind::Cpu ? CpuDeviceAdapter(*inner) : ChooseTestAdapter(*inner);
    D3DADAPTER_IDENTIFIER9 identifier{};
    inner->GetAdapterIdentifier(adapter, 0, &identifier);
    Uuid = identifier.DeviceIdentifier;
    auto* renumbering = new TRenumberingDirect3D9(std::move(inner), refuseNewDevices);
    Direct3D = ComPtr<IDirect3D9>::Adopt(renumbering);
    TBenchmark benchmark(Messages, Direct3D, adapter, {.Schedule = {1}, .SampleSeconds = 0.01});
    EXPECT_TRUE(benchmark.HasDevice());
    TRunController& controller = benchmark.Controller();
    QObject::connect(&controller, &TRunController::RunEnded, [&](int run) {
      if (run == 0) {
        benchmark.D3D9().Device()->InjectFault(D3DCALL::DrawPrimitive, 1, D3DERR_DEVICELOST);
      }
    });
    QSignalSpy ended(&controller, &TRunController::SweepEnded);
    EXPECT_EQ(controller.Start(16, 8), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, kTimeoutMs));
    Made = renumbering->Made;
    HasDevice = benchmark.HasDevice();
    return *controller.Result();
  }

  ValidationRecorder Validation;
  TRecordedMessages Messages;
  ComPtr<IDirect3D9> Direct3D;
  std::array<std::uint8_t, 16> Uuid{};
  std::vector<std::array<std::uint8_t, 16>> Made;
  bool HasDevice = false;
};

TEST_P(LostDeviceTest, ANewDeviceOnTheSameAdapterMeasuresTheRunsAfterTheLostOne) {
  const TSweepResult sweep = LoseTheSecondRun(false);
  EXPECT_EQ(sweep.Status, TSweepStatus::Failed);
  ASSERT_EQ(sweep.Runs.size(), 12u);
  EXPECT_TRUE(sweep.Runs[1].DeviceLost());
  EXPECT_EQ(sweep.Runs[1].Message,
            "device lost: D3DERR_DEVICELOST in DrawPrimitive: the device was lost (checking the "
            "output of PS2T0)");
  for (size_t k = 0; k < sweep.Runs.size(); ++k) {
    if (k != 1) {
      EXPECT_EQ(sweep.Runs[k].Status, TRunStatus::Measured) << "run " << k;
      EXPECT_TRUE(sweep.Runs[k].Verification) << "run " << k;
    }
  }
  // The adapters were numbered backwards when the new device was made.
  EXPECT_EQ(Made, (std::vector{Uuid, Uuid}));
  EXPECT_TRUE(HasDevice);
  EXPECT_TRUE(Messages.Shown.empty()) << Messages.Shown.front().second;
}

TEST_P(LostDeviceTest, WithoutANewDeviceTheSweepEndsAtTheLostRunKeepingTheOneBefore) {
  const TSweepResult sweep = LoseTheSecondRun(true);
  EXPECT_EQ(sweep.Status, TSweepStatus::Failed);
  EXPECT_EQ(sweep.Runs[0].Status, TRunStatus::Measured);
  EXPECT_TRUE(sweep.Runs[1].DeviceLost());
  EXPECT_EQ(sweep.Failure(), &sweep.Runs[1]);
  for (size_t k = 2; k < sweep.Runs.size(); ++k) {
    EXPECT_EQ(sweep.Runs[k].Status, TRunStatus::NotRun) << "run " << k;
  }
  EXPECT_FALSE(HasDevice);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, "D3DError");
  EXPECT_NE(Messages.Shown[0].second.find("could not be created: D3DERR_NOTAVAILABLE."),
            std::string::npos)
      << Messages.Shown[0].second;
}

INSTANTIATE_TEST_SUITE_P(Devices, LostDeviceTest,
                         ::testing::Values(TDeviceKind::Cpu, TDeviceKind::TestAdapter),
                         [](const auto& info) {
                           return info.param == TDeviceKind::Cpu ? "CpuDevice" : "TestAdapter";
                         });

}  // namespace
