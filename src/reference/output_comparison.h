// SPDX-License-Identifier: Apache-2.0
// How far a device's output lies from the reference model, in steps of the 16-bit scale.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "reference/filter.h"

namespace reference {

// A kernel's A16B16G16R16 output as stored: four 16-bit samples per texel, red to alpha.
struct KernelOutput {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint16_t> Samples;

  std::uint16_t At(int x, int y, int channel) const {
    return Samples[(static_cast<std::size_t>(y) * Width + x) * 4 + channel];
  }
};

// A store within one step of the reference everywhere is correct: rounding to the
// 16-bit scale alone gives up to half a step.
inline constexpr double kToleranceSteps = 1.0;

struct LargestDifference {
  double Steps = 0.0;  // |stored - 65535 * reference|
  int X = 0;           // where: output texel and channel
  int Y = 0;
  int Channel = 0;
  int Compared = 0;  // samples compared
};

LargestDifference CompareWithReference(const KernelOutput& output, const Output& expected);

// Over the texels of `region` alone (rectangles inside the output that do not overlap).
LargestDifference CompareWithReference(const KernelOutput& output, const Output& expected,
                                       std::span<const Rect> region);

}  // namespace reference
