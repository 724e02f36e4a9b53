// One Vulkan sampler per distinct sampler state, made at its first use and kept.
#pragma once

#include <vulkan/vulkan.h>

#include <vector>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/vk_handle.h"

// The state of one sampler stage; the defaults are the original API's.
struct SamplerState {
  DWORD AddressU = D3DTADDRESS_WRAP;
  DWORD AddressV = D3DTADDRESS_WRAP;
  DWORD MagFilter = D3DTEXF_POINT;
  DWORD MinFilter = D3DTEXF_POINT;
  DWORD MipFilter = D3DTEXF_NONE;
  bool operator==(const SamplerState&) const = default;
};

// D3DERR_INVALIDCALL for a state or value the layer does not know.
HRESULT ChangeSamplerState(SamplerState& state, D3DSAMPLERSTATETYPE type, DWORD value);

class SamplerCache {
 public:
  explicit SamplerCache(VkDevice device) : device_(device) {}
  HRESULT Get(const SamplerState& state, VkSampler* sampler);

 private:
  VkDevice device_;
  struct Entry {
    SamplerState State;
    Sampler Handle;
  };
  std::vector<Entry> entries_;
};
