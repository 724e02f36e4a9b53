// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/memory.h"

#include "d3d9/vulkan/result_codes.h"

// Finds a suitable memory type and allocates from it, and builds host-visible buffers on top of
// that. AllocateMemory takes the first allowed type with all preferred properties, or else the
// first with all required ones. HostBuffer::Create makes the buffer, asks what memory it needs,
// then allocates, binds and maps it, in an order Vulkan dictates. Each step's failure is returned
// as an HRESULT.
HRESULT AllocateMemory(VkDevice device, const VkPhysicalDeviceMemoryProperties& types,
                       const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                       VkMemoryPropertyFlags preferred, DeviceMemory* memory) {
  int chosen = -1;
  for (uint32_t i = 0; i < types.memoryTypeCount; ++i) {
    const VkMemoryPropertyFlags flags = types.memoryTypes[i].propertyFlags;
    // Bit i of memoryTypeBits says whether type i is allowed. With bits 0b101, type 1 is passed
    // over whatever its properties.
    if ((requirements.memoryTypeBits & (1u << i)) == 0 || (flags & required) != required) {
      continue;
    }
    if ((flags & preferred) == preferred) {
      chosen = static_cast<int>(i);
      break;
    }
    // Keeps the first acceptable type as a fallback while the search goes on. If type 0 is merely
    // acceptable and type 2 has the preferred properties too, 0 is noted here and 2 replaces it.
    if (chosen < 0) {
      chosen = static_cast<int>(i);
    }
  }
  if (chosen < 0) {
    return D3DERR_NOTAVAILABLE;
  }
  VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  info.allocationSize = requirements.size;
  info.memoryTypeIndex = static_cast<uint32_t>(chosen);
  VkDeviceMemory handle;
  VkResult result = vkAllocateMemory(device, &info, nullptr, &handle);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  *memory = DeviceMemory(device, handle);
  return D3D_OK;
}

HRESULT HostBuffer::Create(VkDevice device, const VkPhysicalDeviceMemoryProperties& types,
                           VkDeviceSize size, VkBufferUsageFlags usage) {
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkBuffer buffer;
  VkResult result = vkCreateBuffer(device, &info, nullptr, &buffer);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  buffer_ = Buffer(device, buffer);
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(device, buffer, &requirements);
  // Cached memory makes reading a read-back fast; coherent memory needs no flushes.
  const VkMemoryPropertyFlags required =
      VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  // The preferred set includes the required one, so an uncached type is taken only when no allowed
  // type has all three properties.
  HRESULT hr = AllocateMemory(device, types, requirements, required,
                              required | VK_MEMORY_PROPERTY_HOST_CACHED_BIT, &memory_);
  if (FAILED(hr)) {
    return hr;
  }
  result = vkBindBufferMemory(device, buffer, memory_.Get(), 0);
  if (result == VK_SUCCESS) {
    // Maps the whole allocation and leaves it mapped, with data_ pointing at its start. If binding
    // failed, mapping is skipped and that error is what gets returned.
    result = vkMapMemory(device, memory_.Get(), 0, VK_WHOLE_SIZE, 0, &data_);
  }
  return ToHresult(result);
}
