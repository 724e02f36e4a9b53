// SPDX-License-Identifier: Apache-2.0
// Device memory in a few large blocks per memory type, handed out in ranges: a device
// allocates a handful of blocks in its life, not one VkDeviceMemory per texture.
#pragma once

#include <vulkan/vulkan.h>

#include <memory>
#include <mutex>
#include <vector>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/block_ranges.h"
#include "d3d9/vulkan/memory_types.h"
#include "d3d9/vulkan/vk_handle.h"

struct MemoryBlock;

// A range of a block, given back to it when the range goes.
class MemoryRange {
 public:
  MemoryRange() = default;
  MemoryRange(MemoryRange&& other) noexcept;
  MemoryRange& operator=(MemoryRange&& other) noexcept;
  ~MemoryRange();

  VkDeviceMemory Memory() const;
  VkDeviceSize Offset() const { return offset_; }
  // The range's bytes where the host can map its memory; else null.
  void* Data() const;
  // Where the memory is not coherent: makes the host's writes to the range visible to
  // the device, or the device's writes (made available to the host) visible to the host.
  void Flush() const;
  void Invalidate() const;

 private:
  friend class MemoryAllocator;
  // The range widened to whole atoms, as Flush and Invalidate pass it.
  VkMappedMemoryRange Atoms() const;

  MemoryBlock* block_ = nullptr;
  VkDeviceSize offset_ = 0;
  VkDeviceSize size_ = 0;
};

class MemoryAllocator {
 public:
  MemoryAllocator();
  ~MemoryAllocator();
  void Create(VkDevice device, const VkPhysicalDeviceMemoryProperties& types,
              VkDeviceSize nonCoherentAtomSize);
  HRESULT Allocate(const VkMemoryRequirements& requirements, MemoryUse use, MemoryRange* range);

 private:
  VkDevice device_ = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties types_{};
  VkDeviceSize atom_ = 1;
  // Ranges go back when their objects go, which is not under the device's lock.
  std::mutex mutex_;
  std::vector<std::unique_ptr<MemoryBlock>> blocks_;  // kept until the device goes
};

// A buffer in host-visible memory, mapped for its whole life.
class HostBuffer {
 public:
  // use: Staging or Shared.
  HRESULT Create(VkDevice device, MemoryAllocator& memory, VkDeviceSize size,
                 VkBufferUsageFlags usage, MemoryUse use);
  VkBuffer Get() const { return buffer_.Get(); }
  void* Data() const { return memory_.Data(); }
  const MemoryRange& Memory() const { return memory_; }

 private:
  MemoryRange memory_;  // declared first, so that it outlives the buffer bound to it
  Buffer buffer_;
};

// The range to flush or invalidate for bytes [offset, offset + size) of a block:
// widened to whole atoms (nonCoherentAtomSize), the last one cut at the block's end.
struct AtomRange {
  VkDeviceSize Offset;
  VkDeviceSize Size;
  bool operator==(const AtomRange&) const = default;
};
AtomRange WholeAtoms(VkDeviceSize offset, VkDeviceSize size, VkDeviceSize atom,
                     VkDeviceSize blockSize);
