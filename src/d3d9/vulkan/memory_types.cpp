// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/memory_types.h"

namespace {

// Types no memory of the layer may take: they need features the layer never enables or
// hold nothing until a tiled GPU's render pass needs them.
constexpr VkMemoryPropertyFlags kNever =
    VK_MEMORY_PROPERTY_PROTECTED_BIT | VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT |
    VK_MEMORY_PROPERTY_DEVICE_COHERENT_BIT_AMD | VK_MEMORY_PROPERTY_DEVICE_UNCACHED_BIT_AMD;

VkMemoryPropertyFlags Required(MemoryUse use) {
  switch (use) {
    case MemoryUse::Device:
      return 0;
    case MemoryUse::Staging:
      return VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    case MemoryUse::Shared:
      return VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  }
  return 0;
}

// Higher is better; each property outweighs every one after it.
int Score(VkMemoryPropertyFlags flags, MemoryUse use) {
  const bool local = (flags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) != 0;
  const bool visible = (flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0;
  const bool cached = (flags & VK_MEMORY_PROPERTY_HOST_CACHED_BIT) != 0;
  const bool coherent = (flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
  switch (use) {
    case MemoryUse::Device:
      // Host-visible device memory is the small window a discrete GPU maps for the host.
      return 2 * local + !visible;
    case MemoryUse::Staging:
      // Cached for the host's reads of read-backs; then the host's own memory, not the
      // window of the GPU's (small, and slow to read); then coherent, which needs no
      // flushes.
      return 4 * cached + 2 * !local + coherent;
    case MemoryUse::Shared:
      // A few bytes per draw, read by every fragment: best next to the GPU.
      return local;
  }
  return 0;
}

}  // namespace

std::optional<uint32_t> ChooseMemoryType(const VkPhysicalDeviceMemoryProperties& types,
                                         uint32_t allowed, MemoryUse use) {
  std::optional<uint32_t> chosen;
  int best = -1;
  const VkMemoryPropertyFlags required = Required(use);
  for (uint32_t i = 0; i < types.memoryTypeCount; ++i) {
    const VkMemoryPropertyFlags flags = types.memoryTypes[i].propertyFlags;
    if ((allowed & (1u << i)) == 0 || (flags & required) != required || (flags & kNever) != 0) {
      continue;
    }
    // Of types alike, the first: Vulkan lists the faster first.
    if (const int score = Score(flags, use); score > best) {
      best = score;
      chosen = i;
    }
  }
  return chosen;
}
