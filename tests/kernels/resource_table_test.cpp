// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "kernels/shipped_kernels.h"

namespace {

// Checks that shipped kernels are found by name and type and hold SPIR-V, and that a failed lookup
// gives null and a message that helps. Each SPIR-V module starts with this word.
constexpr std::uint32_t kSpirvMagic = 0x07230203;

TEST(ResourceTable, FindsEveryShippedKernelByNameAndType) {
  for (const char* name : {"PS2T0", "PS2T1", "PS2T2"}) {
    const KernelResource* resource = FindResource(name, "PIXELSHADER");
    ASSERT_NE(resource, nullptr) << name;
    EXPECT_EQ(resource->Name, name);
    // The SPIR-V header alone takes five words, so a real module has more.
    ASSERT_GT(resource->Words.size(), 5u);
    EXPECT_EQ(resource->Words[0], kSpirvMagic) << name;
  }
}

TEST(ResourceTable, AMissingKernelIsReportedByName) {
  EXPECT_EQ(FindResource("PS2T3", "PIXELSHADER"), nullptr);
  // The name exists, but the type must match too.
  EXPECT_EQ(FindResource("PS2T0", "VERTEXSHADER"), nullptr);
  std::string message = ShippedKernels().MissingMessage("PS2T3", "PIXELSHADER");
  EXPECT_NE(message.find("\"PS2T3\""), std::string::npos) << message;
  EXPECT_NE(message.find("PS2T0, PS2T1, PS2T2"), std::string::npos) << message;
}

}  // namespace
