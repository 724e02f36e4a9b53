// SPDX-License-Identifier: Apache-2.0
// Where the layer's memory goes on each layout of memory types, how a block's ranges are
// handed out and given back, and what a flush of non-coherent memory covers.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "d3d9/vulkan/block_ranges.h"
#include "d3d9/vulkan/memory.h"
#include "d3d9/vulkan/memory_types.h"

namespace {

constexpr VkMemoryPropertyFlags kLocal = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags kVisible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
constexpr VkMemoryPropertyFlags kCoherent = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags kCached = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;

VkPhysicalDeviceMemoryProperties Layout(const std::vector<VkMemoryPropertyFlags>& types) {
  VkPhysicalDeviceMemoryProperties layout{};
  layout.memoryTypeCount = static_cast<uint32_t>(types.size());
  for (size_t i = 0; i < types.size(); ++i) {
    layout.memoryTypes[i].propertyFlags = types[i];
  }
  return layout;
}

TEST(ChooseMemoryType, PutsEachUseWhereTheLayoutServesItBest) {
  struct Case {
    const char* Layout;
    std::vector<VkMemoryPropertyFlags> Types;
    uint32_t Allowed;
    std::optional<uint32_t> Device, Staging, Shared;
  };
  const Case cases[] = {
      {"lavapipe and SwiftShader: one type for everything",
       {kLocal | kVisible | kCoherent | kCached},
       ~0u,
       0,
       0,
       0},
      // As the mock driver reports it: host heap (types 0, 1), device heap (2 to 5), with
      // a lazily allocated and a protected type that nothing may take.
      {"the mock driver's discrete layout",
       {kVisible | kCoherent, kVisible | kCached, kLocal | kVisible | kCoherent | kCached,
        kLocal | VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT, kLocal | VK_MEMORY_PROPERTY_PROTECTED_BIT,
        kLocal},
       ~0u,
       5,
       1,
       2},
      {"no cached host type: staging in the host's coherent memory",
       {kLocal, kLocal | kVisible | kCoherent, kVisible | kCoherent},
       ~0u,
       0,
       2,
       1},
      {"an image restricted to the mapped window of device memory",
       {kLocal, kLocal | kVisible | kCoherent, kVisible | kCoherent},
       0b010,
       1,
       1,
       1},
      {"a buffer restricted to a type the host cannot map",
       {kLocal, kVisible | kCoherent},
       0b01,
       0,
       std::nullopt,
       std::nullopt},
      {"a cached type that is not coherent is taken for staging only",
       {kLocal, kVisible | kCached, kVisible | kCoherent},
       ~0u,
       0,
       1,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Layout);
    const VkPhysicalDeviceMemoryProperties layout = Layout(c.Types);
    EXPECT_EQ(ChooseMemoryType(layout, c.Allowed, MemoryUse::Device), c.Device);
    EXPECT_EQ(ChooseMemoryType(layout, c.Allowed, MemoryUse::Staging), c.Staging);
    EXPECT_EQ(ChooseMemoryType(layout, c.Allowed, MemoryUse::Shared), c.Shared);
  }
}

TEST(BlockRanges, TakesAlignedRangesAndMergesWhatIsGivenBack) {
  BlockRanges block(1024);
  EXPECT_EQ(block.Take(100, 1), 0u);
  // The padding from 100 to 256 stays free for a smaller range.
  EXPECT_EQ(block.Take(200, 256), 256u);
  EXPECT_EQ(block.Take(100, 4), 100u);
  EXPECT_EQ(block.Take(600, 1), std::nullopt);
  EXPECT_EQ(block.Take(568, 8), 456u);         // the rest, to the end
  EXPECT_EQ(block.Take(57, 1), std::nullopt);  // 56 bytes of padding are left

  // Given back out of order, the four ranges and the padding merge into the whole block.
  block.Give(256, 200);
  block.Give(0, 100);
  block.Give(456, 568);
  EXPECT_EQ(block.Take(1024, 1), std::nullopt);
  block.Give(100, 100);
  EXPECT_EQ(block.Take(1024, 1024), 0u);
}

TEST(WholeAtoms, WidensARangeToAtomsWithinTheBlock) {
  struct Case {
    VkDeviceSize Offset, Size;
    AtomRange Expected;
  };
  const Case cases[] = {
      {0, 256, {0, 256}},     {0, 1, {0, 256}},       {300, 10, {256, 256}},
      {250, 10, {0, 512}},    {768, 300, {768, 256}},  // cut at the block's end, 1024
      {1000, 24, {768, 256}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeAtoms(c.Offset, c.Size, 256, 1024), c.Expected)
        << "bytes " << c.Offset << " + " << c.Size;
  }
}

}  // namespace
