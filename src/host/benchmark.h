// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

#include "clock.h"
#include "gpu_context.h"
#include "kernel_pass.h"
#include "machine_probe.h"
#include "run_controller.h"
#include "timer_resolution.h"
#include "user_messages.h"

// Everything a front end runs the sweep with: the device on the chosen adapter
// with the state every run relies on, the kernel pass, the clock, the probe of
// the machine and the controller. Members are destroyed in reverse order: the controller stops and
// joins its worker before the textures go, and the textures go before the
// device.
class TBenchmark {
 public:
  // When the device cannot be created the user has been told why, and
  // HasDevice() is false: nothing may be started then.
  TBenchmark(TUserMessages& messages, UINT adapter, TSweepOptions options);
  // On a Direct3D object the caller already has (it listed the adapters, or
  // it has validation on); a null one is reported as no Vulkan.
  TBenchmark(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter, TSweepOptions options);
  // Every run on `adapter` and on `versus` too, their frames interleaved (the two may be the
  // same adapter: two devices of it). HasDevice() is false unless both devices were made.
  TBenchmark(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter, UINT versus,
             TSweepOptions options);

  bool HasDevice() const {
    return FD3D9.Device() != nullptr && (!FVersusD3D9 || FVersusD3D9->Device() != nullptr);
  }
  TD3D9& D3D9() { return FD3D9; }
  TKernelPass& KernelPass() { return FKernelPass; }
  TRunController& Controller() { return FController; }

 private:
  TTimerResolution FTimerResolution;
  TD3D9 FD3D9;
  TKernelPass FKernelPass;
  std::unique_ptr<TD3D9> FVersusD3D9;  // with a versus only
  std::unique_ptr<TKernelPass> FVersusPass;
  TSteadyClock FClock;
  TSystemProbe FMachine;
  TRunController FController;
};
