// SPDX-License-Identifier: Apache-2.0
// A vertex buffer in mapped host memory, which the device reads in place.
#pragma once

#include "d3d9/d3d9.h"
#include "d3d9/vertex_buffer_core.h"
#include "d3d9/vulkan/device.h"
#include "d3d9/vulkan/memory.h"

class VulkanVertexBuffer final : public VertexBufferCore {
 public:
  // With the device locked.
  static HRESULT Create(VulkanDevice& device, UINT length, IDirect3DVertexBuffer9** buffer);

  VkBuffer Get() const { return memory_.Get(); }
  std::uint8_t* Bytes() override { return static_cast<std::uint8_t*>(memory_.Data()); }

 private:
  using VertexBufferCore::VertexBufferCore;

  HostBuffer memory_;
};
