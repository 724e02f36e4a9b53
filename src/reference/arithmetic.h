// SPDX-License-Identifier: Apache-2.0
// The filter's arithmetic in single precision, as every kernel does it.
#pragma once

#include <array>

namespace reference {

// Samples of a 3 x 3 patch, [row + 1][column + 1] for offsets -1 .. 1.
using Patch = std::array<std::array<float, 3>, 3>;

// `patchWeights`, [row + 1][column + 1]. They sum to 0.96; nothing normalises them.
inline constexpr Patch kPatchWeights = {{{0.07f, 0.12f, 0.07f},  //
                                         {0.12f, 0.2f, 0.12f},
                                         {0.07f, 0.12f, 0.07f}}};

// -2^24 * log2(e) to single precision: the weight is e^(-2^24 * H2 * d).
inline constexpr float kExponentFactor = -24204406.0f;

float PatchDistance(const Patch& reference, const Patch& candidate);

// 2^((distance * H2) * kExponentFactor).
float SimilarityWeight(float distance, float H2);

// weightedSum * (1 / weightSum), the reciprocal rounded first as the kernels do.
float Normalise(float weightedSum, float weightSum);

}  // namespace reference
