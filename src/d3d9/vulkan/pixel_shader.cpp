// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/pixel_shader.h"

#include <new>

#include "d3d9/vulkan/result_codes.h"

// Wraps a SPIR-V program as a pixel shader object and makes its pipelines on demand. Create checks
// the code and builds the module; PipelineFor then combines that module with the library's shared
// state and remembers the result by target format and cull mode.
HRESULT VulkanPixelShader::Create(VulkanDevice& device, const D3DPIXELSHADERCODE& code,
                                  IDirect3DPixelShader9** shader) {
  constexpr uint32_t kSpirvMagic = 0x07230203;
  // The emptiness test must come first, as it guards the read of word 0.
  if (code.Words.empty() || code.Words[0] != kSpirvMagic) {
    return D3DERR_INVALIDCALL;
  }
  auto result = ComPtr<VulkanPixelShader>::Adopt(new (std::nothrow) VulkanPixelShader(device));
  if (!result) {
    return E_OUTOFMEMORY;
  }
  VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  info.codeSize = code.Words.size_bytes();
  info.pCode = code.Words.data();
  VkShaderModule module;
  VkResult vk = vkCreateShaderModule(device.Handle(), &info, nullptr, &module);
  if (vk != VK_SUCCESS) {
    return ToHresult(vk);
  }
  result->module_ = ShaderModule(device.Handle(), module);
  *shader = result.Detach();
  return D3D_OK;
}

HRESULT VulkanPixelShader::PipelineFor(PipelineLibrary& library, VkFormat target, D3DCULL cull,
                                       VkPipeline* pipeline) {
  for (const Variant& variant : pipelines_) {
    if (variant.Target == target && variant.Cull == cull) {
      *pipeline = variant.Handle.Get();
      return D3D_OK;
    }
  }
  Pipeline made;
  HRESULT hr = library.CreatePipeline(module_.Get(), target, cull, &made);
  if (FAILED(hr)) {
    return hr;
  }
  *pipeline = made.Get();
  // The shader owns the pipeline, so callers only borrow the handle.
  pipelines_.push_back({target, cull, std::move(made)});
  return D3D_OK;
}
