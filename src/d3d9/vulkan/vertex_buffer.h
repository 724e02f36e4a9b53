// A vertex buffer in mapped host memory, which the device reads in place.
#pragma once

#include "d3d9/com_ptr.h"
#include "d3d9/d3d9.h"
#include "d3d9/ref_counted.h"
#include "d3d9/vulkan/device.h"
#include "d3d9/vulkan/memory.h"

class VulkanVertexBuffer final : public RefCounted<IDirect3DVertexBuffer9> {
 public:
  // With the device locked.
  static HRESULT Create(VulkanDevice& device, UINT length, IDirect3DVertexBuffer9** buffer);
  ~VulkanVertexBuffer() override;

  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override;

  const VulkanDevice& Device() const { return *device_; }
  VkBuffer Get() const { return memory_.Get(); }
  UINT Length() const { return length_; }
  uint64_t lastUse = 0;  // the batch that last recorded a use of it

 private:
  VulkanVertexBuffer(VulkanDevice& device, UINT length) : device_(&device), length_(length) {}

  ComPtr<VulkanDevice> device_;
  UINT length_;
  HostBuffer memory_;
};
