// SPDX-License-Identifier: Apache-2.0
// The yardstick of the layer's frame pass: the same work per frame written straight
// against Vulkan, with everything a program of its own would make once made in setup.
//
// Setup, untimed: on the physical device with the adapter's UUID, the run's kernel (its
// SPIR-V from the program's resources), texture formats and sizes, registers and quad, as
// TKernelPass::SetupRun makes them; 2t + 1 frame images (the slots of the frame cache),
// 2t + 1 host-visible staging buffers holding the run's seeded frame contents and a
// host-visible read-back buffer (all mapped for good, as the layer's system-memory
// textures are), the render target, the
// registers written once into a storage buffer, one descriptor set per rotation of the
// slots over the sampler stages, the pipeline.
//
// Per frame, timed, what the layer's pass does once its frame cache is full:
//   1. the number of frame FrameNo + t into the staging buffer of its content (the host's
//      tag of a frame);
//   2. one command buffer recorded: the copy of that staging buffer into the slot of frame
//      FrameNo + t, the draw of the quad with frames FrameNo - t .. FrameNo + t on stages
//      0 .. 2t, the copy of the target into the read-back buffer, and the barriers between;
//   3. submitted, and waited for on a fence;
//   4. the first word of the read-back buffer read.
// Where it does less, it is what a program of its own would do and the layer cannot:
// its viewport is part of the pipeline, it binds the 2t + 1 stages the kernel has and
// not all seven, and it writes the registers once, not for every draw.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "d3d9/vulkan/loader.h"
#include "d3d9/vulkan/vk_handle.h"
#include "run_geometry.h"

class BareVulkanPass {
 public:
  // Ends the program with a message when the device or an object cannot be made.
  BareVulkanPass(const std::array<std::uint8_t, 16>& deviceUuid, const TTestInfo& test,
                 int32_t frameWidth, int32_t frameHeight, int32_t radius, int32_t temporal);
  ~BareVulkanPass();
  BareVulkanPass(const BareVulkanPass&) = delete;
  BareVulkanPass& operator=(const BareVulkanPass&) = delete;

  void Frame(int32_t frameNo);
  // The target as the last frame read it back.
  std::span<const std::uint8_t> Readback() const {
    return {static_cast<const std::uint8_t*>(readback_.Data), targetBytes_};
  }

 private:
  struct OwnedInstance {
    VkInstance Handle = VK_NULL_HANDLE;
    ~OwnedInstance() { vkDestroyInstance(Handle, nullptr); }
  };
  struct HostMemory {
    Buffer Handle;
    DeviceMemory Memory;
    void* Data = nullptr;
  };
  struct SlotImage {
    Image Handle;
    DeviceMemory Memory;
    ImageView View;
  };

  void PickDevice(const std::array<std::uint8_t, 16>& deviceUuid);
  // Memory of the first type that suits `requirements` and has every one of `flags`.
  DeviceMemory Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags flags);
  HostMemory MakeHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage);
  SlotImage MakeImage(VkFormat format, VkImageUsageFlags usage, VkExtent2D extent);
  void MakeDescriptors(const TKernelConstants& registers);
  void MakePipeline(const TTestInfo& test, int32_t radius);
  void SetLayouts();
  // The slot that holds frame frameNo: frames take the slots in turn.
  int32_t SlotOf(int32_t frameNo) const;

  // Declared in the order they are made; each goes before what it was made from.
  std::unique_ptr<VulkanLoader> loader_;
  OwnedInstance instance_;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  uint32_t queueFamily_ = 0;
  LogicalDevice device_;
  VkQueue queue_ = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memoryTypes_{};

  int32_t temporal_;
  int32_t slots_;
  VkFormat inputFormat_;
  VkFormat outputFormat_;
  VkExtent2D input_;
  VkExtent2D output_;
  VkDeviceSize frameBytes_;
  VkDeviceSize targetBytes_;

  std::vector<HostMemory> staging_;  // one per content, as the layer's staging textures
  HostMemory readback_;
  HostMemory vertices_;
  HostMemory registers_;
  RenderPass renderPass_;
  std::vector<SlotImage> frames_;
  SlotImage target_;
  Framebuffer framebuffer_;
  Sampler clamp_;
  Sampler wrap_;
  DescriptorSetLayout registersLayout_;
  DescriptorSetLayout framesLayout_;
  DescriptorPool descriptorPool_;
  VkDescriptorSet registersSet_ = VK_NULL_HANDLE;
  std::vector<VkDescriptorSet> rotations_;  // [s]: stage k binds slot (s + k) mod 2t + 1
  PipelineLayout pipelineLayout_;
  ShaderModule vertexShader_;
  ShaderModule pixelShader_;
  Pipeline pipeline_;
  CommandPool commandPool_;
  VkCommandBuffer commands_ = VK_NULL_HANDLE;
  Fence fence_;
  uint32_t accumulator_ = 0;  // of the words read, so that nothing skips the read-back
};
