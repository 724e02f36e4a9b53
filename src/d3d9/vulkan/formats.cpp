// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/formats.h"

namespace {
// Short names keep the mapping rows below readable: each row lists what a sampled r, g, b and a
// take, in that order.
constexpr VkComponentSwizzle R = VK_COMPONENT_SWIZZLE_R;
constexpr VkComponentSwizzle G = VK_COMPONENT_SWIZZLE_G;
constexpr VkComponentSwizzle One = VK_COMPONENT_SWIZZLE_ONE;
constexpr VkComponentSwizzle Same = VK_COMPONENT_SWIZZLE_IDENTITY;
}  // namespace

std::optional<FormatInfo> LookUpFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_L16:
      return FormatInfo{VK_FORMAT_R16_UNORM, {R, R, R, One}};
    case D3DFMT_G16R16:
      return FormatInfo{VK_FORMAT_R16G16_UNORM, {R, G, One, One}};
    case D3DFMT_A16B16G16R16:
      // Direct3D names channels from the highest bits down and Vulkan from the first in memory, so
      // both names mean red first and nothing is swapped.
      return FormatInfo{VK_FORMAT_R16G16B16A16_UNORM, {Same, Same, Same, Same}};
    default:
      return std::nullopt;
  }
}
