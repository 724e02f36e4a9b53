// SPDX-License-Identifier: Apache-2.0
// One Vulkan sampler per distinct sampler state, made at its first use and kept.
#pragma once

#include <vulkan/vulkan.h>

#include <vector>

#include "d3d9/device_state.h"
#include "d3d9/vulkan/vk_handle.h"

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
