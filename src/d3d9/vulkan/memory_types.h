// SPDX-License-Identifier: Apache-2.0
// Which of a device's memory types each kind of the layer's memory takes. On a discrete
// GPU the images live where the host cannot map them and the host's copies in its own
// memory; on a processor's implementation one type serves everything.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>

enum class MemoryUse {
  Device,   // optimally tiled images only the device touches: the frames and the target
  Staging,  // buffers the host writes and reads: the uploads' sources, the read-backs
  Shared,   // buffers the host writes for every draw and the device reads: constants, quads
};

// The type for `use` among the types `allowed` (a memoryTypeBits mask); none when no
// allowed type can hold it. Staging prefers cached memory (the host reads read-backs
// from it) even where that is not coherent; Shared memory is always coherent, which
// Vulkan guarantees one type to be.
std::optional<uint32_t> ChooseMemoryType(const VkPhysicalDeviceMemoryProperties& types,
                                         uint32_t allowed, MemoryUse use);
