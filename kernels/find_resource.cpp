// SPDX-License-Identifier: Apache-2.0
#include "kernels/shipped_kernels.h"

// Passes the lookup to the shipped table and returns its answer unchanged.
const KernelResource* FindResource(std::string_view name, std::string_view type) {
  return ShippedKernels().Find(name, type);
}
