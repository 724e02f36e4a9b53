// SPDX-License-Identifier: Apache-2.0
// Device memory for one buffer or image.
#pragma once

#include <vulkan/vulkan.h>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/vk_handle.h"

// Takes a memory type with every Required property, one with every Preferred property too
// when there is one.
HRESULT AllocateMemory(VkDevice device, const VkPhysicalDeviceMemoryProperties& types,
                       const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                       VkMemoryPropertyFlags preferred, DeviceMemory* memory);

// A host-visible, host-coherent buffer, mapped for its whole life.
class HostBuffer {
 public:
  HRESULT Create(VkDevice device, const VkPhysicalDeviceMemoryProperties& types, VkDeviceSize size,
                 VkBufferUsageFlags usage);
  VkBuffer Get() const { return buffer_.Get(); }
  VkDeviceMemory Memory() const { return memory_.Get(); }
  void* Data() const { return data_; }

 private:
  Buffer buffer_;
  DeviceMemory memory_;  // unmapped by being freed
  void* data_ = nullptr;
};
