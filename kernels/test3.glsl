// SPDX-License-Identifier: Apache-2.0
// Test3: G16R16 frames whose x and y components are two separate planes. Output texel
// (X, Y) filters input texels X0 = 2X + `offset` and X0 + 1 of row Y, both planes of each:
// x, y from column X0 and z, w from column X0 + 1. The four patches of one window offset
// lie in one 4 x 3 texel block, so each offset fetches that block once for all four.
#include "common.glsl"

// Texel column x of rows y - 1, y and y + 1: both planes of each texel.
mat3x2 texelColumn(sampler2D frame, float x, float y) {
  return mat3x2(fetch(frame, texelCoord(vec2(x, y - 1.0))).xy,
                fetch(frame, texelCoord(vec2(x, y))).xy,
                fetch(frame, texelCoord(vec2(x, y + 1.0))).xy);
}

// One patch column of the four output samples, taken from the block's texel columns
// `left` (lanes x, y) and `right` (lanes z, w): each lane keeps to its own plane.
mat3x4 lanes(mat3x2 left, mat3x2 right) {
  return mat3x4(vec4(left[0], right[0]), vec4(left[1], right[1]), vec4(left[2], right[2]));
}

#include "four_lanes.glsl"

// Adds the candidates of the 4 x 3 texel block whose columns are `b0` to `b3`.
void addCandidates(mat3x2 b0, mat3x2 b1, mat3x2 b2, mat3x2 b3) {
  accumulate(lanes(b0, b1), lanes(b1, b2), lanes(b2, b3), vec4(b1[1], b2[1]));
}

// Adds the whole window of one frame around texel `position` (column X0, row Y).
void searchWindow(sampler2D frame, vec2 position) {
  vec2 first = position - spaceRadius;
  float y = first.y;
  for (int windowRow = 0; windowRow < range; ++windowRow) {
    float x = first.x;
    for (int windowColumn = 0; windowColumn < range; ++windowColumn) {
      addCandidates(texelColumn(frame, x - 1.0, y), texelColumn(frame, x, y),
                    texelColumn(frame, x + 1.0, y), texelColumn(frame, x + 2.0, y));
      x += 1.0;
    }
    y += 1.0;
  }
}

void main() {
  vec2 texel = pixelPosition();
  vec2 position = vec2(2.0 * texel.x + offset, texel.y);
  mat3x2 b0 = texelColumn(CENTRE_FRAME, position.x - 1.0, position.y);
  mat3x2 b1 = texelColumn(CENTRE_FRAME, position.x, position.y);
  mat3x2 b2 = texelColumn(CENTRE_FRAME, position.x + 1.0, position.y);
  mat3x2 b3 = texelColumn(CENTRE_FRAME, position.x + 2.0, position.y);
  reference[0] = lanes(b0, b1);
  reference[1] = lanes(b1, b2);
  reference[2] = lanes(b2, b3);
#define SEARCH(frame) searchWindow(frame, position)
  FOR_EACH_FRAME(SEARCH);
  writeResult(normalise(weightedSum, weightSum));
}
