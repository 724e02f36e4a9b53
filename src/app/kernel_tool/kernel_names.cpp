/*
 * Recognises a kernel name by building each candidate with KernelName and comparing, so the
 * spelling rules are not repeated here. The parity found this way is what ServesSpatialRadius
 * later tests r against.
 */
#include "app/kernel_tool/kernel_names.h"

#include "host/run_geometry.h"

std::optional<KernelIdentity> ParseKernelName(std::string_view name) {
  // Every name the catalogue gives a kernel: its rows, their temporal radii, and for the
  // Test4 layout the parity of r.
  for (size_t row = 0; row < TestInfos.size(); ++row) {
    const TTestInfo& test = TestInfos[row];
    for (int32_t t = 0; t <= LargestKernelTemporal(test); ++t) {
      // 1 stands for the odd radii and 2 for the even ones.
      for (const int32_t r : {1, 2}) {
        if (KernelName(test, r, t) != name) {
          continue;
        }
        const KernelIdentity::Radii radii = test.Mode == 0 ? KernelIdentity::Radii::Any
                                            : r == 1       ? KernelIdentity::Radii::Odd
                                                           : KernelIdentity::Radii::Even;
        // The row number is cast to the family, so TestInfos and reference::Family must keep the
        // same order.
        return KernelIdentity{static_cast<reference::Family>(row), t, radii};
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
