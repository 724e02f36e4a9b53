// A vertex buffer of the CPU device: bytes in host memory, read in place by draws.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/com_ptr.h"
#include "d3d9/cpu/device.h"
#include "d3d9/d3d9.h"
#include "d3d9/ref_counted.h"

class CpuVertexBuffer final : public RefCounted<IDirect3DVertexBuffer9> {
 public:
  // With the device locked.
  static HRESULT Create(CpuDevice& device, UINT length, IDirect3DVertexBuffer9** buffer);
  ~CpuVertexBuffer() override;

  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override;

  const CpuDevice& Device() const { return *device_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  explicit CpuVertexBuffer(CpuDevice& device) : device_(&device) {}

  ComPtr<CpuDevice> device_;
  std::vector<std::uint8_t> bytes_;
};
