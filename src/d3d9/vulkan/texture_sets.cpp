// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/texture_sets.h"

#include <algorithm>

#include "d3d9/vulkan/result_codes.h"

// Keeps a fixed stock of descriptor sets and moves each between the unused list and the entries
// that map a binding to its set. A draw calls Find first; on a miss it makes room with Forget or
// Clear if Full, then calls Add. Create must succeed before Add.
HRESULT TextureSets::Create(VkDevice device, VkDescriptorSetLayout layout) {
  device_ = device;
  VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kSets * D3DMAXSAMPLERSTAGES};
  VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  info.maxSets = kSets;
  info.poolSizeCount = 1;
  info.pPoolSizes = &size;
  VkDescriptorPool pool;
  VkResult result = vkCreateDescriptorPool(device, &info, nullptr, &pool);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  pool_ = DescriptorPool(device, pool);
  // Vulkan reads one layout per set, so the same one is repeated.
  const std::vector<VkDescriptorSetLayout> layouts(kSets, layout);
  VkDescriptorSetAllocateInfo sets{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
  sets.descriptorPool = pool;
  sets.descriptorSetCount = kSets;
  sets.pSetLayouts = layouts.data();
  unused_.resize(kSets);
  result = vkAllocateDescriptorSets(device, &sets, unused_.data());
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  entries_.reserve(kSets);
  return D3D_OK;
}

// The same textures with one different sampler are another binding. On a miss the output is left
// alone.
bool TextureSets::Find(const TextureBinding& binding, VkDescriptorSet* set) const {
  for (const Entry& entry : entries_) {
    if (entry.Binding == binding) {
      *set = entry.Set;
      return true;
    }
  }
  return false;
}

void TextureSets::Add(const TextureBinding& binding, VkDescriptorSet* set) {
  *set = unused_.back();
  unused_.pop_back();
  // The writes point into images, so both arrays must live until the update call.
  std::array<VkDescriptorImageInfo, D3DMAXSAMPLERSTAGES> images;
  std::array<VkWriteDescriptorSet, D3DMAXSAMPLERSTAGES> writes;
  for (uint32_t stage = 0; stage < D3DMAXSAMPLERSTAGES; ++stage) {
    images[stage] = {binding[stage].Sampler, binding[stage].View,
                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    writes[stage] = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    writes[stage].dstSet = *set;
    writes[stage].dstBinding = stage;
    writes[stage].descriptorCount = 1;
    writes[stage].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    writes[stage].pImageInfo = &images[stage];
  }
  vkUpdateDescriptorSets(device_, D3DMAXSAMPLERSTAGES, writes.data(), 0, nullptr);
  entries_.push_back({binding, *set});
}

void TextureSets::Forget(VkImageView view) {
  auto binds = [view](const Entry& entry) {
    return std::any_of(entry.Binding.begin(), entry.Binding.end(),
                       [view](const StageBinding& stage) { return stage.View == view; });
  };
  // Handles are saved before the entries are erased, or the sets would be lost to the cache. A
  // view bound at two stages still returns its set once.
  for (const Entry& entry : entries_) {
    if (binds(entry)) {
      unused_.push_back(entry.Set);
    }
  }
  std::erase_if(entries_, binds);
}

void TextureSets::Clear() {
  for (const Entry& entry : entries_) {
    unused_.push_back(entry.Set);
  }
  entries_.clear();
}
