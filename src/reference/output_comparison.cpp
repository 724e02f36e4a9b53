// SPDX-License-Identifier: Apache-2.0
#include "reference/output_comparison.h"

#include <cmath>

namespace reference {

// Finds the output sample farthest from the reference model, in 16-bit steps, by scanning
// rectangles texel by texel; the whole-output form passes a single rectangle covering the output
// to the region form.
LargestDifference CompareWithReference(const KernelOutput& output, const Output& expected) {
  const Rect whole{0, 0, output.Width, output.Height};
  return CompareWithReference(output, expected, {&whole, 1});
}

LargestDifference CompareWithReference(const KernelOutput& output, const Output& expected,
                                       std::span<const Rect> region) {
  LargestDifference largest;
  for (const Rect& rect : region) {
    for (int y = rect.Y0; y < rect.Y1; ++y) {
      for (int x = rect.X0; x < rect.X1; ++x) {
        for (int k = 0; k < 4; ++k) {
          double steps = std::abs(output.At(x, y, k) - 65535.0 * expected.At(x, y, k));
          if (steps > largest.Steps) {
            // The assignment replaces the whole struct, so the running count is carried over.
            // Among equal gaps the first visited stays.
            largest = {steps, x, y, k, largest.Compared};
          }
          ++largest.Compared;
        }
      }
    }
  }
  return largest;
}

}  // namespace reference
