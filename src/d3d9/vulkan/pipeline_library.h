// SPDX-License-Identifier: Apache-2.0
// What every pipeline of a device shares (descriptor set layouts, the pipeline layout, the
// vertex stage, a render pass per target format), and the making of pipelines.
#pragma once

#include <vulkan/vulkan.h>

#include <vector>

#include "d3d9/device_state.h"
#include "d3d9/vulkan/vk_handle.h"

// The pixel programs read ShaderConstants as vec4 c[16]; ivec4 i[2] from a storage buffer
// (std430, which lays them out as std140 does).
class PipelineLibrary {
 public:
  HRESULT Create(VkDevice device);

  VkDescriptorSetLayout ConstantsLayout() const { return constantsLayout_.Get(); }
  VkDescriptorSetLayout TexturesLayout() const { return texturesLayout_.Get(); }
  VkPipelineLayout Layout() const { return layout_.Get(); }
  // Keeps the target in COLOR_ATTACHMENT_OPTIMAL, and orders its draw after the draws to
  // the target before it. loadOp: LOAD, or DONT_CARE where the draw covers its render
  // area whole. The two are compatible: one framebuffer and pipeline serve both.
  HRESULT RenderPassFor(VkFormat format, VkAttachmentLoadOp loadOp, VkRenderPass* renderPass);
  HRESULT CreatePipeline(VkShaderModule pixelShader, VkFormat target, D3DCULL cull,
                         Pipeline* pipeline);

 private:
  VkDevice device_ = VK_NULL_HANDLE;
  DescriptorSetLayout constantsLayout_;
  DescriptorSetLayout texturesLayout_;
  PipelineLayout layout_;
  ShaderModule vertexShader_;
  struct FormatPass {
    VkFormat Format;
    VkAttachmentLoadOp LoadOp;
    RenderPass Pass;
  };
  std::vector<FormatPass> renderPasses_;
};
