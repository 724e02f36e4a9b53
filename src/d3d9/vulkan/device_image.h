// SPDX-License-Identifier: Apache-2.0
// A texture's image on the device, with its views, and the layout it was last left in.
#pragma once

#include <vulkan/vulkan.h>

#include <array>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/formats.h"
#include "d3d9/vulkan/memory.h"
#include "d3d9/vulkan/vk_handle.h"

// The layout changes one command needs before it runs, recorded as one barrier command.
class LayoutBarriers {
 public:
  void Add(const VkImageMemoryBarrier& barrier, VkPipelineStageFlags source,
           VkPipelineStageFlags destination);
  // Records them, if any, and starts afresh.
  void Record(VkCommandBuffer commands);

 private:
  // Every sampler stage's image and the target: the most one draw changes.
  std::array<VkImageMemoryBarrier, D3DMAXSAMPLERSTAGES + 1> barriers_{};
  uint32_t count_ = 0;
  VkPipelineStageFlags source_ = 0;
  VkPipelineStageFlags destination_ = 0;
};

class DeviceImage {
 public:
  // A render target gets a view and a framebuffer for renderPass too.
  HRESULT Create(VkDevice device, MemoryAllocator& memory, const FormatInfo& format, UINT width,
                 UINT height, VkImageUsageFlags usage, VkRenderPass renderPass);

  VkImage Get() const { return image_.Get(); }
  const MemoryRange& Memory() const { return memory_; }
  VkImageView SampledView() const { return sampledView_.Get(); }
  VkImageView TargetView() const { return targetView_.Get(); }
  VkFramebuffer TargetFramebuffer() const { return framebuffer_.Get(); }
  VkExtent2D Extent() const { return extent_; }
  // Nothing has been written to it yet: its contents are undefined.
  bool Unwritten() const { return layout_ == VK_IMAGE_LAYOUT_UNDEFINED; }

  // Adds to barriers what orders the image's use in `layout` after its uses recorded
  // before: the stages and accesses of the two uses, and the layout change. Reads after
  // reads need nothing, and neither does a draw after a draw to the same target (its
  // render pass orders them).
  void Transition(LayoutBarriers& barriers, VkImageLayout layout);

 private:
  MemoryRange memory_;  // declared first, so that it outlives the image bound to it
  Image image_;
  ImageView sampledView_;
  ImageView targetView_;
  Framebuffer framebuffer_;
  VkExtent2D extent_{};
  VkImageLayout layout_ = VK_IMAGE_LAYOUT_UNDEFINED;
};
