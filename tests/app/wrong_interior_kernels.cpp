// SPDX-License-Identifier: Apache-2.0
// The kernel lookup of taluvic-cli-wrong-interior: the kernels of its wrong table, built
// with TALUVIC_WRONG_INTERIOR, stand in for the shipped ones of the same name, and their
// native form for the CPU device is the shipped one with the same fault. Linked as an
// object, this FindResource is the one the program uses.
#include <cstdint>
#include <vector>

#include "d3d9/cpu/native_kernel.h"
#include "kernels/shipped_kernels.h"

const ResourceTable& WrongKernels();

namespace {

// What TALUVIC_WRONG_INTERIOR does to a Test2 kernel: the result halved where the output
// texel lies 32 texels or more from every edge.
void HalveInterior(int x, int y, int width, int height, std::uint16_t* texel) {
  constexpr int kMargin = 32;
  if (x >= kMargin && y >= kMargin && x < width - kMargin && y < height - kMargin) {
    for (int channel = 0; channel < 4; ++channel) {
      texel[channel] /= 2;
    }
  }
}

// The wrong table with its native forms.
const ResourceTable& WrongInteriorKernels() {
  static std::vector<D3DNATIVEPIXELSHADER> native;
  static std::vector<KernelResource> entries;
  static const ResourceTable table = [] {
    for (const KernelResource& entry : WrongKernels().Entries()) {
      native.push_back(*ShippedKernels().Find(entry.Name, kPixelShaderType)->Native);
      native.back().Spoil = &HalveInterior;
    }
    for (size_t k = 0; k < native.size(); ++k) {
      const KernelResource& entry = WrongKernels().Entries()[k];
      entries.push_back({entry.Name, entry.Words, &native[k]});
    }
    return ResourceTable(entries);
  }();
  return table;
}

}  // namespace

const KernelResource* FindResource(std::string_view name, std::string_view type) {
  if (const KernelResource* kernel = WrongInteriorKernels().Find(name, type)) {
    return kernel;
  }
  return ShippedKernels().Find(name, type);
}
