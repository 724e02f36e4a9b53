// SPDX-License-Identifier: Apache-2.0
// Test1: A16B16G16R16 frames whose four channels are four planes. Output texel (X, Y)
// filters input texel (X + `offset`, Y): each channel in its own plane, the four side by
// side as the lanes of four-wide vectors. Every candidate patch is fetched in full.
//
// This family's names for c0, c1 and the frames are `textureSizeInverse`,
// `spaceSearchRadius` and `textureSampler`[k]; here they are inverseSize, spaceRadius and
// s0 to s2t.
#include "common.glsl"

// Texel column x of rows y - 1, y and y + 1: one patch column of all four planes.
mat3x4 patchColumn(sampler2D frame, float x, float y) {
  return mat3x4(fetch(frame, texelCoord(vec2(x, y - 1.0))), fetch(frame, texelCoord(vec2(x, y))),
                fetch(frame, texelCoord(vec2(x, y + 1.0))));
}

#include "four_lanes.glsl"

// Adds the candidate of `frame` centred on texel (x, y).
void addCandidate(sampler2D frame, float x, float y) {
  mat3x4 left = patchColumn(frame, x - 1.0, y);
  mat3x4 centre = patchColumn(frame, x, y);
  mat3x4 right = patchColumn(frame, x + 1.0, y);
  accumulate(left, centre, right, centre[1]);
}

void main() {
  vec2 position = pixelPosition() + vec2(offset, 0.0);
  reference[0] = patchColumn(CENTRE_FRAME, position.x - 1.0, position.y);
  reference[1] = patchColumn(CENTRE_FRAME, position.x, position.y);
  reference[2] = patchColumn(CENTRE_FRAME, position.x + 1.0, position.y);

  // Each window position visits every frame, stage 0 first, before the window moves on.
  vec2 first = position - spaceRadius;
  float y = first.y;
  for (int windowRow = 0; windowRow < range; ++windowRow) {
    float x = first.x;
    for (int windowColumn = 0; windowColumn < range; ++windowColumn) {
#define ADD_CANDIDATE(frame) addCandidate(frame, x, y)
      FOR_EACH_FRAME(ADD_CANDIDATE);
      x += 1.0;
    }
    y += 1.0;
  }
  writeResult(normalise(weightedSum, weightSum));
}
