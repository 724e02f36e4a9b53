// SPDX-License-Identifier: Apache-2.0
#include "benchmark.h"

#include <utility>

// Wires up a sweep from members that refer to one another, and creates the device only in the
// constructor's body, once the controller exists too. The versus form gives the second adapter its
// own TD3D9 and pass over the same Direct3D object.
TBenchmark::TBenchmark(TUserMessages& messages, UINT adapter, TSweepOptions options)
    : FD3D9(messages),
      FKernelPass(FD3D9, adapter),
      FController(FKernelPass, FClock, FMachine, std::move(options)) {
  FKernelPass.CreateDevice();
}

TBenchmark::TBenchmark(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter,
                       TSweepOptions options)
    : FD3D9(messages, std::move(d3d)),
      FKernelPass(FD3D9, adapter),
      FController(FKernelPass, FClock, FMachine, std::move(options)) {
  FKernelPass.CreateDevice();
}

TBenchmark::TBenchmark(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter, UINT versus,
                       TSweepOptions options)
    : FD3D9(messages, d3d),
      FKernelPass(FD3D9, adapter),
      FVersusD3D9(std::make_unique<TD3D9>(messages, std::move(d3d))),
      FVersusPass(std::make_unique<TKernelPass>(*FVersusD3D9, versus)),
      FController(FKernelPass, FVersusPass.get(), FClock, FMachine, std::move(options)) {
  FKernelPass.CreateDevice();
  // A first device that failed already makes HasDevice() false, so the second is not tried.
  if (FD3D9.Device()) {
    FVersusPass->CreateDevice();
  }
}
