// A pixel program of the CPU device: the native form of a kernel resource.
#pragma once

#include "d3d9/com_ptr.h"
#include "d3d9/cpu/device.h"
#include "d3d9/cpu/native_kernel.h"
#include "d3d9/d3d9.h"
#include "d3d9/ref_counted.h"

class CpuPixelShader final : public RefCounted<IDirect3DPixelShader9> {
 public:
  CpuPixelShader(CpuDevice& device, const D3DNATIVEPIXELSHADER& kernel)
      : device_(&device), kernel_(kernel) {}
  ~CpuPixelShader() override {
    auto lock = device_->Lock();
    device_->Forget(this);
  }

  const CpuDevice& Device() const { return *device_; }
  const D3DNATIVEPIXELSHADER& Kernel() const { return kernel_; }

 private:
  ComPtr<CpuDevice> device_;
  const D3DNATIVEPIXELSHADER& kernel_;
};
