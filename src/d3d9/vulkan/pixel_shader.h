// SPDX-License-Identifier: Apache-2.0
// A pixel program and the pipelines made for it, one per target format and cull mode.
#pragma once

#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/device_object.h"
#include "d3d9/vulkan/device.h"
#include "d3d9/vulkan/pipeline_library.h"
#include "d3d9/vulkan/vk_handle.h"

class VulkanPixelShader final : public PixelShaderCore {
 public:
  // With the device locked.
  static HRESULT Create(VulkanDevice& device, const D3DPIXELSHADERCODE& code,
                        IDirect3DPixelShader9** shader);

  // Made from the device's library at the first draw that needs it (with the device
  // locked).
  HRESULT PipelineFor(PipelineLibrary& library, VkFormat target, D3DCULL cull,
                      VkPipeline* pipeline);

 private:
  using PixelShaderCore::PixelShaderCore;

  ShaderModule module_;
  struct Variant {
    VkFormat Target;
    D3DCULL Cull;
    Pipeline Handle;
  };
  std::vector<Variant> pipelines_;
};
