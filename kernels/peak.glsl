// SPDX-License-Identifier: Apache-2.0
// The arithmetic peak of a device that runs pixel programs: the candidate arithmetic of the
// four-lane kernels (patch distance, exponential, sums) with every value in registers and no
// fetch, three candidates per lane for each of i0.x. The three are the same patch columns in
// three orders, moved by a step each time: their chains of dependent steps are independent,
// as a window's candidates are, so a compiler that keeps to the program's order (a JIT
// without scheduling) still overlaps them, and one candidate's chain does not bind the rate.
#version 450
#define TEMPORAL_RADIUS 0
#define CONSTANT_MODE 0
#include "common.glsl"

void main() {
  vec2 texel = pixelPosition();
  vec4 seed = vec4(texel.x, texel.y, texel.x + texel.y, texel.x - texel.y) * (1.0 / 65535.0);
  mat3x4 left = mat3x4(seed, seed.yzwx, seed.zwxy);
  mat3x4 centre = mat3x4(seed.wxyz, seed.xzyw, seed.ywxz);
  mat3x4 right = mat3x4(seed.zxwy, seed.wzyx, seed.xwzy);
  vec4 weightSum0 = vec4(0.0), weightSum1 = vec4(0.0), weightSum2 = vec4(0.0);
  vec4 weightedSum0 = vec4(0.0), weightedSum1 = vec4(0.0), weightedSum2 = vec4(0.0);
  float step = c[1].y;
  for (int candidate = 0; candidate < range; ++candidate) {
    left += step;
    centre += step;
    right += step;
    vec4 weight0 = similarityWeight(patchDistance(left, centre, right));
    vec4 weight1 = similarityWeight(patchDistance(right, left, centre));
    vec4 weight2 = similarityWeight(patchDistance(centre, right, left));
    weightSum0 += weight0;
    weightSum1 += weight1;
    weightSum2 += weight2;
    weightedSum0 += weight0 * centre[1];
    weightedSum1 += weight1 * left[1];
    weightedSum2 += weight2 * right[1];
  }
  writeResult(normalise(weightedSum0 + weightedSum1 + weightedSum2,
                        weightSum0 + weightSum1 + weightSum2));
}
