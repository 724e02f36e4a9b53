// SPDX-License-Identifier: Apache-2.0
#include "reference/arithmetic.h"

#include <cmath>

namespace reference {

float PatchDistance(const Patch& reference, const Patch& candidate) {
  float distance = 0.0f;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      float difference = reference[row][column] - candidate[row][column];
      distance += kPatchWeights[row][column] * (difference * difference);
    }
  }
  return distance;
}

float SimilarityWeight(float distance, float H2) {
  // The grouping fixes the order of the float multiplications; another order can round
  // differently.
  return std::exp2((distance * H2) * kExponentFactor);
}

float Normalise(float weightedSum, float weightSum) {
  // Multiplying by the reciprocal rounds twice, so the last bit can differ from weightedSum /
  // weightSum. A zero weightSum gives no finite result.
  return weightedSum * (1.0f / weightSum);
}

}  // namespace reference
