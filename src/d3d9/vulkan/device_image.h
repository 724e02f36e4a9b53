// SPDX-License-Identifier: Apache-2.0
// A texture's image on the device, with its views, and the layout it was last left in.
#pragma once

#include <vulkan/vulkan.h>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/formats.h"
#include "d3d9/vulkan/vk_handle.h"

class DeviceImage {
 public:
  // A render target gets a view and a framebuffer for renderPass too.
  HRESULT Create(VkDevice device, const VkPhysicalDeviceMemoryProperties& types,
                 const FormatInfo& format, UINT width, UINT height, VkImageUsageFlags usage,
                 VkRenderPass renderPass);

  VkImage Get() const { return image_.Get(); }
  VkDeviceMemory Memory() const { return memory_.Get(); }
  VkImageView SampledView() const { return sampledView_.Get(); }
  VkImageView TargetView() const { return targetView_.Get(); }
  VkFramebuffer TargetFramebuffer() const { return framebuffer_.Get(); }
  VkExtent2D Extent() const { return extent_; }
  VkImageLayout Layout() const { return layout_; }

  // Records the barrier that makes everything recorded before, and the layout change,
  // complete before whatever is recorded after it starts.
  void Transition(VkCommandBuffer commands, VkImageLayout layout);

 private:
  Image image_;
  DeviceMemory memory_;
  ImageView sampledView_;
  ImageView targetView_;
  Framebuffer framebuffer_;
  VkExtent2D extent_{};
  VkImageLayout layout_ = VK_IMAGE_LAYOUT_UNDEFINED;
};
