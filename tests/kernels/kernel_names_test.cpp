// SPDX-License-Identifier: Apache-2.0
// The kernel names the catalogue gives, and the kernels the program carries under them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue/kernel_names.h"
#include "kernels/shipped_kernels.h"

namespace {

TEST(KernelNames, EachRunNamesItsKernelAndTheNameSaysWhatItServes) {
  struct Case {
    int Row;
    int Radius;
    int Temporal;
    const char* Name;
    KernelIdentity::Radii Serves;
  };
  const Case cases[] = {
      {0, 2, 1, "PS1T1", KernelIdentity::Radii::Any},
      {1, 4, 0, "PS2T0", KernelIdentity::Radii::Any},
      {2, 1, 2, "PS3T2", KernelIdentity::Radii::Any},
      {3, 3, 1, "PS4ODDT1", KernelIdentity::Radii::Odd},
      {3, 4, 2, "PS4EVENT2", KernelIdentity::Radii::Even},
  };
  for (const Case& c : cases) {
    const TTestInfo& test = TestInfos[c.Row];
    EXPECT_EQ(KernelName(test, c.Radius, c.Temporal), c.Name);
    const std::optional<KernelIdentity> kernel = ParseKernelName(c.Name);
    ASSERT_TRUE(kernel) << c.Name;
    EXPECT_EQ(kernel->Family, test.Family) << c.Name;
    EXPECT_EQ(kernel->TemporalRadius, c.Temporal) << c.Name;
    EXPECT_EQ(kernel->SpatialRadii, c.Serves) << c.Name;
    EXPECT_TRUE(ServesSpatialRadius(*kernel, c.Radius)) << c.Name;
    EXPECT_EQ(ServesSpatialRadius(*kernel, c.Radius + 1), c.Serves == KernelIdentity::Radii::Any)
        << c.Name;
  }
  for (const char* other : {"", "PS2", "PS2T3", "PS4T0", "PS4ODDT4", "PS5T0", "ps2t0"}) {
    EXPECT_FALSE(ParseKernelName(other)) << other;
  }
}

// The kernel build makes its list from the same table: every kernel named for a row's
// temporal radii and kinds is carried, and nothing else.
TEST(KernelNames, TheProgramCarriesExactlyTheKernelsTheCatalogueNames) {
  std::set<std::string> named;
  for (const TTestInfo& test : TestInfos) {
    for (int t = 0; t <= test.LargestTemporal; ++t) {
      for (const int r : {1, 2}) {
        named.insert(KernelName(test, r, t));
      }
    }
  }
  std::set<std::string> shipped;
  for (const KernelResource& entry : ShippedKernels().Entries()) {
    shipped.insert(std::string(entry.Name));
  }
  EXPECT_EQ(shipped, named);
  EXPECT_EQ(shipped.size(), 17u);
}

}  // namespace
