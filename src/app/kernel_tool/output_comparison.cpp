/*
 * Finds the channel value where a kernel's output lies furthest from the reference, whose values
 * are scaled by 65535 to 16-bit steps; of equal differences the first is kept.
 */
#include "app/kernel_tool/output_comparison.h"

#include <cmath>

LargestDifference CompareWithReference(const KernelOutput& output,
                                       const reference::Output& expected) {
  LargestDifference largest;
  for (int y = 0; y < output.Height; ++y) {
    for (int x = 0; x < output.Width; ++x) {
      for (int k = 0; k < 4; ++k) {
        double steps = std::abs(output.At(x, y, k) - 65535.0 * expected.At(x, y, k));
        if (steps > largest.Steps) {
          largest = {steps, x, y, k};
        }
      }
    }
  }
  return largest;
}
