// SPDX-License-Identifier: Apache-2.0
#include "benchmark.h"

#include <utility>

#include "device_state.h"

// Builds the device, kernel pass and controller in member order, then creates the device and gives
// it its fixed state. The kernel pass and controller are therefore constructed while Device() is
// still null.
TBenchmark::TBenchmark(TUserMessages& messages, UINT adapter, TSweepOptions options)
    : FD3D9(messages),
      FKernelPass(FD3D9, adapter),
      FController(FKernelPass, FClock, FMachine, std::move(options)) {
  SetFixedState(adapter);
}

TBenchmark::TBenchmark(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter,
                       TSweepOptions options)
    : FD3D9(messages, std::move(d3d)),
      FKernelPass(FD3D9, adapter),
      FController(FKernelPass, FClock, FMachine, std::move(options)) {
  SetFixedState(adapter);
}

void TBenchmark::SetFixedState(UINT adapter) {
  // No window is needed offscreen.
  FD3D9.Init(nullptr, adapter);
  IDirect3DDevice9* device = FD3D9.Device();
  // Init has already shown the reason, so nothing more is reported here.
  if (!device) {
    return;
  }
  // Without this state no draw can be relied on, so the device is released and HasDevice() turns
  // false.
  if (const TCallResult result = SetFixedDeviceState(*device); result.Failed()) {
    FD3D9.Messages().Show("D3DError", FailureMessage(result, "the device's fixed state"));
    FD3D9.ReleaseDevice();
  }
}
