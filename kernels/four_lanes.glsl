// SPDX-License-Identifier: Apache-2.0
// Four output samples computed side by side, one per lane of a vec4 (Tests 1, 3 and 4):
// their reference patches as three patch columns, and their sums. Include after
// common.glsl.

mat3x4 reference[3];
vec4 weightSum = vec4(0.0);
vec4 weightedSum = vec4(0.0);

// Adds one candidate per lane: its patch as three columns, and its centre sample.
void accumulate(mat3x4 left, mat3x4 centre, mat3x4 right, vec4 candidateCentre) {
  vec4 weight = similarityWeight(
      patchDistance(reference[0] - left, reference[1] - centre, reference[2] - right));
  weightSum += weight;
  weightedSum += weight * candidateCentre;
}
