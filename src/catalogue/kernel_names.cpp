// SPDX-License-Identifier: Apache-2.0
// Kernel names from catalogue rows and radii, and back.
#include "catalogue/kernel_names.h"

std::string KernelName(const TTestInfo& test, int32_t radius, int32_t temporal) {
  const std::string family = test.Mode == 0 ? "T" : radius % 2 == 1 ? "ODDT" : "EVENT";
  return test.ShaderPrefix + family + std::to_string(temporal);
}

std::optional<KernelIdentity> ParseKernelName(std::string_view name) {
  // Every name the catalogue gives a kernel: its rows, their temporal radii, and for the
  // Test4 layout the parity of r.
  for (const TTestInfo& test : TestInfos) {
    for (int32_t t = 0; t <= test.LargestTemporal; ++t) {
      for (const int32_t r : {1, 2}) {
        if (KernelName(test, r, t) != name) {
          continue;
        }
        const KernelIdentity::Radii radii = test.Mode == 0 ? KernelIdentity::Radii::Any
                                            : r == 1       ? KernelIdentity::Radii::Odd
                                                           : KernelIdentity::Radii::Even;
        return KernelIdentity{test.Family, t, radii};
      }
    }
  }
  return std::nullopt;
}

bool ServesSpatialRadius(const KernelIdentity& kernel, int r) {
  switch (kernel.SpatialRadii) {
    case KernelIdentity::Radii::Even:
      return r % 2 == 0;
    case KernelIdentity::Radii::Odd:
      return r % 2 == 1;
    case KernelIdentity::Radii::Any:
      return true;
  }
  return false;
}
