// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/sampler_cache.h"

#include "d3d9/vulkan/result_codes.h"

namespace {

// Translates Direct3D sampler state to Vulkan samplers and caches them. SamplerCache::Get looks
// for an equal state first; on a miss the two helpers convert its fields, and the new sampler is
// stored with the state as its key. Address modes other than mirror and clamp become repeat.
VkSamplerAddressMode ToAddressMode(DWORD address) {
  switch (address) {
    case D3DTADDRESS_MIRROR:
      return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    default:
      return VK_SAMPLER_ADDRESS_MODE_REPEAT;
  }
}

// Any filter but linear, D3DTEXF_NONE included, becomes nearest.
VkFilter ToFilter(DWORD filter) {
  return filter == D3DTEXF_LINEAR ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
}

}  // namespace

HRESULT SamplerCache::Get(const SamplerState& state, VkSampler* sampler) {
  for (const Entry& entry : entries_) {
    if (entry.State == state) {
      *sampler = entry.Handle.Get();
      return D3D_OK;
    }
  }
  VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  info.magFilter = ToFilter(state.MagFilter);
  info.minFilter = ToFilter(state.MinFilter);
  info.mipmapMode = state.MipFilter == D3DTEXF_LINEAR ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                                                      : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = ToAddressMode(state.AddressU);
  info.addressModeV = ToAddressMode(state.AddressV);
  // Unused by 2D images; the same as the others, as some GPUs want.
  info.addressModeW = info.addressModeV;
  // Textures and their views have one level, so no LOD reaches past level 0 unclamped.
  info.maxLod = VK_LOD_CLAMP_NONE;
  VkSampler handle;
  VkResult result = vkCreateSampler(device_, &info, nullptr, &handle);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  entries_.push_back({state, Sampler(device_, handle)});
  *sampler = handle;
  return D3D_OK;
}
