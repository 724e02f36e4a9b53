// SPDX-License-Identifier: Apache-2.0
#include "kernels/peak_kernel.h"

namespace {

// Compiles the shader's words in and returns a view valid throughout the run.
constexpr std::uint32_t kWords[] = {
#include "peak.frag.inc"
};

}  // namespace

std::span<const std::uint32_t> PeakKernelWords() {
  return kWords;
}
