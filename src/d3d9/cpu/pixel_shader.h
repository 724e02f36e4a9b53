// SPDX-License-Identifier: Apache-2.0
// A pixel program of the CPU device: the native form of a kernel resource.
#pragma once

#include "d3d9/cpu/device.h"
#include "d3d9/cpu/native_kernel.h"
#include "d3d9/device_object.h"

class CpuPixelShader final : public PixelShaderCore {
 public:
  CpuPixelShader(CpuDevice& device, const D3DNATIVEPIXELSHADER& kernel)
      : PixelShaderCore(device), kernel_(kernel) {}

  const D3DNATIVEPIXELSHADER& Kernel() const { return kernel_; }

 private:
  const D3DNATIVEPIXELSHADER& kernel_;
};
