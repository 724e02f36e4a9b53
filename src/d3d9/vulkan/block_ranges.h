// SPDX-License-Identifier: Apache-2.0
// Which ranges of one block of device memory are free: first fit, and freed ranges merged
// with their free neighbours.
#pragma once

#include <vulkan/vulkan.h>

#include <optional>
#include <vector>

class BlockRanges {
 public:
  explicit BlockRanges(VkDeviceSize size) : free_{{0, size}} {}

  // The offset, a multiple of alignment (a power of two), of size bytes now taken; none
  // when no free range holds them.
  std::optional<VkDeviceSize> Take(VkDeviceSize size, VkDeviceSize alignment);
  // Frees what Take gave.
  void Give(VkDeviceSize offset, VkDeviceSize size);

 private:
  struct Range {
    VkDeviceSize Offset;
    VkDeviceSize Size;
  };
  std::vector<Range> free_;  // in the order of their offsets, none touching the next
};
