// SPDX-License-Identifier: Apache-2.0
// How the layer's texel formats (d3d9/texel_formats.h) are held on a Vulkan device.
#pragma once

#include <vulkan/vulkan.h>

#include <optional>

#include "d3d9/d3d9_types.h"

struct FormatInfo {
  VkFormat Format;
  // A sampled L16 reads (l, l, l, 1) and a sampled G16R16 (r, g, 1, 1), as the original
  // formats do; Vulkan would give 0 in the missing channels.
  VkComponentMapping Sampled;
};

std::optional<FormatInfo> LookUpFormat(D3DFORMAT format);
