// SPDX-License-Identifier: Apache-2.0
// The Vulkan commands the layer calls, through pointers filled from the Vulkan loader,
// which is opened at run time so that a machine without Vulkan still runs the CPU device.
#pragma once

// Built with VK_NO_PROTOTYPES: the header gives the types and the PFN_ pointer types only.
#include <vulkan/vulkan.h>

#include <memory>
#include <string>

// Every core command the layer, the tests and the benches call. Extension commands are
// found through vkGetInstanceProcAddr where they are used.
#define TALUVIC_VULKAN_COMMANDS(X)            \
  X(vkAllocateCommandBuffers)                 \
  X(vkAllocateDescriptorSets)                 \
  X(vkAllocateMemory)                         \
  X(vkBeginCommandBuffer)                     \
  X(vkBindBufferMemory)                       \
  X(vkBindImageMemory)                        \
  X(vkCmdBeginRenderPass)                     \
  X(vkCmdBindDescriptorSets)                  \
  X(vkCmdBindPipeline)                        \
  X(vkCmdBindVertexBuffers)                   \
  X(vkCmdClearColorImage)                     \
  X(vkCmdCopyBufferToImage)                   \
  X(vkCmdCopyImageToBuffer)                   \
  X(vkCmdDraw)                                \
  X(vkCmdEndRenderPass)                       \
  X(vkCmdPipelineBarrier)                     \
  X(vkCmdPushConstants)                       \
  X(vkCmdResetQueryPool)                      \
  X(vkCmdSetScissor)                          \
  X(vkCmdSetViewport)                         \
  X(vkCmdWriteTimestamp)                      \
  X(vkCreateBuffer)                           \
  X(vkCreateCommandPool)                      \
  X(vkCreateDescriptorPool)                   \
  X(vkCreateDescriptorSetLayout)              \
  X(vkCreateDevice)                           \
  X(vkCreateFence)                            \
  X(vkCreateFramebuffer)                      \
  X(vkCreateGraphicsPipelines)                \
  X(vkCreateImage)                            \
  X(vkCreateImageView)                        \
  X(vkCreateInstance)                         \
  X(vkCreatePipelineLayout)                   \
  X(vkCreateQueryPool)                        \
  X(vkCreateRenderPass)                       \
  X(vkCreateSampler)                          \
  X(vkCreateShaderModule)                     \
  X(vkDestroyBuffer)                          \
  X(vkDestroyCommandPool)                     \
  X(vkDestroyDescriptorPool)                  \
  X(vkDestroyDescriptorSetLayout)             \
  X(vkDestroyDevice)                          \
  X(vkDestroyFence)                           \
  X(vkDestroyFramebuffer)                     \
  X(vkDestroyImage)                           \
  X(vkDestroyImageView)                       \
  X(vkDestroyInstance)                        \
  X(vkDestroyPipeline)                        \
  X(vkDestroyPipelineLayout)                  \
  X(vkDestroyQueryPool)                       \
  X(vkDestroyRenderPass)                      \
  X(vkDestroySampler)                         \
  X(vkDestroyShaderModule)                    \
  X(vkDeviceWaitIdle)                         \
  X(vkEndCommandBuffer)                       \
  X(vkEnumerateDeviceExtensionProperties)     \
  X(vkEnumerateInstanceExtensionProperties)   \
  X(vkEnumerateInstanceLayerProperties)       \
  X(vkEnumeratePhysicalDevices)               \
  X(vkFlushMappedMemoryRanges)                \
  X(vkFreeMemory)                             \
  X(vkGetBufferMemoryRequirements)            \
  X(vkGetDeviceQueue)                         \
  X(vkGetImageMemoryRequirements)             \
  X(vkGetInstanceProcAddr)                    \
  X(vkGetPhysicalDeviceFeatures2)             \
  X(vkGetPhysicalDeviceFormatProperties)      \
  X(vkGetPhysicalDeviceImageFormatProperties) \
  X(vkGetPhysicalDeviceMemoryProperties)      \
  X(vkGetPhysicalDeviceProperties)            \
  X(vkGetPhysicalDeviceProperties2)           \
  X(vkGetPhysicalDeviceQueueFamilyProperties) \
  X(vkGetQueryPoolResults)                    \
  X(vkInvalidateMappedMemoryRanges)           \
  X(vkMapMemory)                              \
  X(vkQueueSubmit)                            \
  X(vkResetCommandBuffer)                     \
  X(vkResetCommandPool)                       \
  X(vkResetFences)                            \
  X(vkUpdateDescriptorSets)                   \
  X(vkWaitForFences)

// In a namespace of their own, so that the pointers never take the place of the loader's
// functions of the same names in a library that calls them.
namespace vulkan_commands {
#define TALUVIC_DECLARE_COMMAND(name) extern PFN_##name name;
TALUVIC_VULKAN_COMMANDS(TALUVIC_DECLARE_COMMAND)
#undef TALUVIC_DECLARE_COMMAND
}  // namespace vulkan_commands

#define TALUVIC_USE_COMMAND(name) using vulkan_commands::name;
TALUVIC_VULKAN_COMMANDS(TALUVIC_USE_COMMAND)
#undef TALUVIC_USE_COMMAND

// One hold on the opened loader: while any hold lives, the loader stays open and the
// commands stay set. Whatever calls a command holds one, directly or through its owner.
class VulkanLoader {
 public:
  // Opens libvulkan.so.1, or the file TALUVIC_TEST_VULKAN_LOADER names (for tests of a
  // machine without a loader). Null, with why in words, when it cannot be opened or lacks
  // a command.
  static std::unique_ptr<VulkanLoader> Open(std::string& why);
  ~VulkanLoader();
  VulkanLoader(const VulkanLoader&) = delete;
  VulkanLoader& operator=(const VulkanLoader&) = delete;

 private:
  VulkanLoader() = default;
};
