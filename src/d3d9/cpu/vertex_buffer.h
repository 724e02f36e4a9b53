// SPDX-License-Identifier: Apache-2.0
// A vertex buffer of the CPU device: bytes in host memory, read in place by draws.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/cpu/device.h"
#include "d3d9/d3d9.h"
#include "d3d9/vertex_buffer_core.h"

class CpuVertexBuffer final : public VertexBufferCore {
 public:
  // With the device locked.
  static HRESULT Create(CpuDevice& device, UINT length, IDirect3DVertexBuffer9** buffer);

  std::uint8_t* Bytes() override { return bytes_.data(); }

 private:
  using VertexBufferCore::VertexBufferCore;

  std::vector<std::uint8_t> bytes_;
};
