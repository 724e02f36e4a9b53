// SPDX-License-Identifier: Apache-2.0
// A kernel pass names the Vulkan objects of its textures after their role and the run's
// kernel, so that what the validation layer or a capture tool reports says "frame texture
// 3 of PS2T1". A call the layer must refuse, made on a texture's own handles, provokes a
// message that shows the names.
#include <gtest/gtest.h>

#include <string>

#include "benchmark.h"
#include "d3d9/vulkan/device.h"
#include "d3d9/vulkan/texture.h"
#include "recorded_messages.h"
#include "validation.h"

namespace {

// Binds the texture's image or buffer again to the range it is bound to: the layer refuses
// it and names the object; the driver is left as it was. (The memory is a block many
// textures share, so it carries no texture's name.)
void BindAgain(IDirect3DTexture9& texture) {
  auto& vulkan = static_cast<VulkanTexture&>(texture);
  VkDevice device = static_cast<VulkanDevice&>(vulkan.Device()).Handle();
  if (vulkan.InSystemMemory()) {
    const MemoryRange& range = vulkan.Memory().Memory();
    vkBindBufferMemory(device, vulkan.Memory().Get(), range.Memory(), range.Offset());
  } else {
    const MemoryRange& range = vulkan.Image().Memory();
    vkBindImageMemory(device, vulkan.Image().Get(), range.Memory(), range.Offset());
  }
}

TEST(DebugNames, AKernelPassNamesItsTexturesObjectsAfterTheirRoleAndTheKernel) {
  ValidationRecorder validation;
  TRecordedMessages messages;
  auto d3d = CreateValidatedDirect3D9(validation);
  ASSERT_TRUE(d3d);
  const UINT adapter = ChooseTestAdapter(*d3d);
  TBenchmark benchmark(messages, std::move(d3d), adapter, TSweepOptions{});
  ASSERT_TRUE(benchmark.HasDevice());
  TKernelPass& pass = benchmark.KernelPass();
  ASSERT_TRUE(pass.SetupRun({TestInfos[1], 8, 4, 1, 1}).Pass);
  ASSERT_EQ(pass.KernelResourceName(), "PS2T1");
  ASSERT_TRUE(validation.Messages().empty());

  const struct {
    const char* Name;
    TD3DTexture* Texture;
    const char* Type;  // of its image or buffer
  } cases[] = {
      {"staging frame 0 of PS2T1", pass.Staging(0), "VK_OBJECT_TYPE_BUFFER"},
      {"staging frame 2 of PS2T1", pass.Staging(2), "VK_OBJECT_TYPE_BUFFER"},
      {"frame texture 3 of PS2T1", pass.FrameTexture(3), "VK_OBJECT_TYPE_IMAGE"},
      {"render target of PS2T1", pass.Target(), "VK_OBJECT_TYPE_IMAGE"},
      {"read-back texture of PS2T1", pass.Readback(), "VK_OBJECT_TYPE_BUFFER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::size_t before = validation.Messages().size();
    BindAgain(*c.Texture->Texture());
    const std::vector<std::string> provoked = validation.Messages();
    ASSERT_GT(provoked.size(), before);
    const std::string& message = provoked.back();
    const std::string name = c.Name;
    EXPECT_NE(message.find("name = " + name + ", type = " + c.Type), std::string::npos) << message;
  }
}

}  // namespace
