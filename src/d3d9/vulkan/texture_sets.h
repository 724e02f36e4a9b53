// SPDX-License-Identifier: Apache-2.0
// The descriptor sets that bind textures to the sampler stages: one per distinct binding,
// written at its first draw and kept while its images live, so draws that bind what
// earlier draws bound write no descriptor. The sets are allocated once, with the cache,
// and written again for new bindings, never freed and allocated anew.
#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <vector>

#include "d3d9/d3d9_types.h"
#include "d3d9/vulkan/vk_handle.h"

struct StageBinding {
  VkImageView View;
  VkSampler Sampler;
  bool operator==(const StageBinding&) const = default;
};
using TextureBinding = std::array<StageBinding, D3DMAXSAMPLERSTAGES>;

class TextureSets {
 public:
  // A set is written once per distinct binding and kept. Callers rotate a few textures
  // through the stages, so they bind a few distinct sets and this is room to spare.
  static constexpr uint32_t kSets = 64;

  HRESULT Create(VkDevice device, VkDescriptorSetLayout layout);

  // The set made for this binding, if there is one.
  bool Find(const TextureBinding& binding, VkDescriptorSet* set) const;
  bool Full() const { return unused_.empty(); }
  // Writes a set for a binding that has none; the cache must not be full.
  void Add(const TextureBinding& binding, VkDescriptorSet* set);
  // Lets the sets that bind the view, or every set, take other bindings. No recorded
  // work may use them.
  void Forget(VkImageView view);
  void Clear();

 private:
  struct Entry {
    TextureBinding Binding;
    VkDescriptorSet Set;
  };
  VkDevice device_ = VK_NULL_HANDLE;
  DescriptorPool pool_;
  std::vector<Entry> entries_;           // capacity kSets, reserved at creation
  std::vector<VkDescriptorSet> unused_;  // the sets no entry holds
};
