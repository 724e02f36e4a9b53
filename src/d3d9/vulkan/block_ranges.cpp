// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/block_ranges.h"

#include <algorithm>

// Hands out byte ranges of one block and takes them back, keeping free_ sorted and its neighbours
// merged. Take cuts the first range that fits and puts the unused ends back; Give inserts by
// offset, then joins the following range before the preceding one.
std::optional<VkDeviceSize> BlockRanges::Take(VkDeviceSize size, VkDeviceSize alignment) {
  for (auto range = free_.begin(); range != free_.end(); ++range) {
    const VkDeviceSize start = (range->Offset + alignment - 1) & ~(alignment - 1);
    const VkDeviceSize end = range->Offset + range->Size;
    // start > end is tested first because the sizes are unsigned: bytes 4 to 8 aligned to 16 give
    // start 16, and 8 - 16 would wrap to a huge size.
    if (start > end || end - start < size) {
      continue;
    }
    // The padding before the aligned start stays free, and so does the rest after it.
    const Range before{range->Offset, start - range->Offset};
    const Range after{start + size, end - start - size};
    range = free_.erase(range);
    if (after.Size > 0) {
      range = free_.insert(range, after);
    }
    if (before.Size > 0) {
      free_.insert(range, before);
    }
    return start;
  }
  return std::nullopt;
}

void BlockRanges::Give(VkDeviceSize offset, VkDeviceSize size) {
  auto next =
      std::lower_bound(free_.begin(), free_.end(), offset,
                       [](const Range& range, VkDeviceSize at) { return range.Offset < at; });
  next = free_.insert(next, {offset, size});
  if (auto after = next + 1; after != free_.end() && next->Offset + next->Size == after->Offset) {
    next->Size += after->Size;
    free_.erase(after);
  }
  if (next != free_.begin()) {
    if (auto before = next - 1; before->Offset + before->Size == next->Offset) {
      before->Size += next->Size;
      free_.erase(next);
    }
  }
}
