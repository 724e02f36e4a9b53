// SPDX-License-Identifier: Apache-2.0
// One owner per Vulkan handle: the wrapper destroys it, nothing else does.
#pragma once

#include <utility>

#include "d3d9/vulkan/loader.h"

// Destroy: the command's pointer, read when the handle goes (the loader sets it at run time).
template <typename Handle, auto& Destroy>
class DeviceHandle {
 public:
  DeviceHandle() = default;
  DeviceHandle(VkDevice device, Handle handle) : device_(device), handle_(handle) {}
  // The source keeps its device but gives up its handle, so its destructor finds null and the
  // handle is destroyed once.
  DeviceHandle(DeviceHandle&& other) noexcept
      : device_(other.device_), handle_(std::exchange(other.handle_, VK_NULL_HANDLE)) {}
  // Swapping hands this wrapper's old handle to `other`, which destroys it when it goes, not at
  // the assignment. The device moves with the handle, since a handle may only be destroyed on the
  // device that made it.
  DeviceHandle& operator=(DeviceHandle&& other) noexcept {
    std::swap(device_, other.device_);
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~DeviceHandle() {
    // A default-made or moved-from wrapper holds no handle and may have no device either, and the
    // destroy commands need a valid device.
    if (handle_ != VK_NULL_HANDLE) {
      Destroy(device_, handle_, nullptr);
    }
  }
  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != VK_NULL_HANDLE; }

 private:
  VkDevice device_ = VK_NULL_HANDLE;
  Handle handle_ = VK_NULL_HANDLE;
};

using Buffer = DeviceHandle<VkBuffer, vkDestroyBuffer>;
using CommandPool = DeviceHandle<VkCommandPool, vkDestroyCommandPool>;
using DescriptorPool = DeviceHandle<VkDescriptorPool, vkDestroyDescriptorPool>;
using DescriptorSetLayout = DeviceHandle<VkDescriptorSetLayout, vkDestroyDescriptorSetLayout>;
using DeviceMemory = DeviceHandle<VkDeviceMemory, vkFreeMemory>;
using Fence = DeviceHandle<VkFence, vkDestroyFence>;
using Framebuffer = DeviceHandle<VkFramebuffer, vkDestroyFramebuffer>;
using Image = DeviceHandle<VkImage, vkDestroyImage>;
using ImageView = DeviceHandle<VkImageView, vkDestroyImageView>;
using Pipeline = DeviceHandle<VkPipeline, vkDestroyPipeline>;
using PipelineLayout = DeviceHandle<VkPipelineLayout, vkDestroyPipelineLayout>;
using QueryPool = DeviceHandle<VkQueryPool, vkDestroyQueryPool>;
using RenderPass = DeviceHandle<VkRenderPass, vkDestroyRenderPass>;
using Sampler = DeviceHandle<VkSampler, vkDestroySampler>;
using ShaderModule = DeviceHandle<VkShaderModule, vkDestroyShaderModule>;

// Owns the device that the handles above are destroyed on, so it must outlive them: as a member,
// declare it before them. It is a class of its own because vkDestroyDevice takes no parent device.
class LogicalDevice {
 public:
  LogicalDevice() = default;
  explicit LogicalDevice(VkDevice device) : device_(device) {}
  LogicalDevice(LogicalDevice&& other) noexcept
      : device_(std::exchange(other.device_, VK_NULL_HANDLE)) {}
  LogicalDevice& operator=(LogicalDevice&& other) noexcept {
    // As with the handles, the device held before lives on in `other` until that is destroyed.
    std::swap(device_, other.device_);
    return *this;
  }
  ~LogicalDevice() {
    if (device_ != VK_NULL_HANDLE) {
      vkDestroyDevice(device_, nullptr);
    }
  }
  VkDevice Get() const { return device_; }

 private:
  VkDevice device_ = VK_NULL_HANDLE;
};
