// SPDX-License-Identifier: Apache-2.0
// The kernel lookup of taluvic-cli-wrong-kernel: the kernels of the wrong table stand in
// for the shipped ones of the same name. Linked as an object, this FindResource is the
// one the program uses; the shipped one (kernels/find_resource.cpp) stays in its library.
#include "kernels/shipped_kernels.h"

const ResourceTable& WrongKernels();

const KernelResource* FindResource(std::string_view name, std::string_view type) {
  if (const KernelResource* wrong = WrongKernels().Find(name, type)) {
    return wrong;
  }
  return ShippedKernels().Find(name, type);
}
