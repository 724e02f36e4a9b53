// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "output_check.h"
#include "run_backend.h"

// Stands in for the GPU: every run's pass takes a fixed number of counts of
// the fake clock, chosen per run by the test; a checked run's output is off by half
// a step.
class TFakeBackend final : public TRunBackend {
 public:
  using TDuration = std::function<int64_t(const TRunParams&)>;

  TFakeBackend(TFakeClock& clock, TDuration duration)
      : FClock(clock), FDuration(std::move(duration)) {}

  TRunSetup SetupRun(const TRunParams& params) override {
    Setups.push_back(params.Test.Name + " r" + std::to_string(params.Radius) + " t" +
                     std::to_string(params.Temporal) + " " + std::to_string(params.FrameWidth) +
                     "x" + std::to_string(params.FrameHeight));
    if (FailAtSetup == static_cast<int>(Setups.size())) {
      return {{}, FailedRun(CheckCall(D3DERR_OUTOFVIDEOMEMORY, "CreateTexture"))};
    }
    if (LoseAtSetup == static_cast<int>(Setups.size())) {
      return {{}, FailedRun(CheckCall(D3DERR_DEVICELOST, "GetRenderTargetData"))};
    }
    if (WrongAtSetup == static_cast<int>(Setups.size())) {
      return {{}, WrongOutputRun("PS2T0", params.Radius, params.Temporal, {37.0, 2048, 3, 0, 2})};
    }
    const int64_t counts = FDuration(params);
    const HRESULT failure = FailInRun == static_cast<int>(Setups.size())   ? D3DERR_INVALIDCALL
                            : LoseInRun == static_cast<int>(Setups.size()) ? D3DERR_DEVICELOST
                                                                           : D3D_OK;
    return {[this, counts, failure](int32_t FrameNo) -> TCallResult {
              if (PassHook) {
                PassHook();
              }
              FClock.Advance(counts);
              if (FrameNo == 2) {
                return CheckCall(failure, "DrawPrimitive");
              }
              return {};
            },
            {},
            params.Verify ? std::optional<TVerification>({0.5, 2048}) : std::nullopt};
  }
  TLimitsMeasuring MeasureLimits(const TSweepPlan&, int32_t, int32_t) override {
    if (LimitsHook) {
      LimitsHook();
    }
    return Limits;
  }
  TAdapterFacts Adapter() override {
    TAdapterFacts adapter;
    adapter.Index = Index;
    adapter.Name = "Fake Adapter 3000";
    adapter.Uuid = "00000000-0000-0000-0000-000000003000";
    return adapter;
  }
  std::optional<double> SlowdownPercent() override { return std::nullopt; }
  TTextureSize MaxTextureSize() override { return {4096, 4096}; }
  bool ReplaceDevice() override {
    Replacements.push_back(Setups.size());
    return DeviceReplaceable;
  }

  std::vector<std::string> Setups;
  std::vector<size_t> Replacements;  // of the device: the count of setups before each
  int FailAtSetup = 0;               // 1-based setup that fails; 0: none
  int WrongAtSetup = 0;              // 1-based setup whose output check fails; 0: none
  int FailInRun = 0;                 // 1-based run whose third pass fails; 0: none
  int LoseAtSetup = 0;               // 1-based setup whose output check loses the device
  int LoseInRun = 0;                 // 1-based run whose third pass loses the device
  bool DeviceReplaceable = true;     // after a loss
  TLimitsMeasuring Limits;           // what MeasureLimits gives
  std::function<void()> LimitsHook;  // runs inside MeasureLimits
  std::function<void()> PassHook;    // runs on the worker thread inside each pass
  std::optional<int64_t> Index;      // the adapter's

 private:
  TFakeClock& FClock;
  TDuration FDuration;
};
