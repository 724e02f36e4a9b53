// SPDX-License-Identifier: Apache-2.0
#include "benchmark.h"

#include <utility>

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
