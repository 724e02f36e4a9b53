// SPDX-License-Identifier: Apache-2.0
// Test2: L16 frames, one sample per texel, so a sample's horizontal neighbours are the
// adjacent texels of its row. Output texel (X, Y) holds the samples 4X + `offset` + k of
// row Y, k = 0 to 3, filtered in two passes of two: the 3 x 3 patches of two adjacent
// samples share two columns, so each pass walks one 4 x 3 block through the window.
#include "common.glsl"

float sampleAt(sampler2D frame, float x, float y) {
  return fetch(frame, texelCoord(vec2(x, y))).x;
}

// Input column x, rows y - 1, y and y + 1.
vec3 column(sampler2D frame, float x, float y) {
  return vec3(sampleAt(frame, x, y - 1.0), sampleAt(frame, x, y), sampleAt(frame, x, y + 1.0));
}

// Adds the whole window of one frame to the sums of the pair of outputs at `position`
// and one column right of it. `reference` holds the centre frame's columns
// position.x - 1 to position.x + 2. Each window row slides a 4 x 3 block to the right,
// fetching only its new right-hand column; each new row fetches only the bottom row of
// the first block's left three columns, the two rows above carry over.
void searchWindow(sampler2D frame, vec2 position, vec3 reference[4], inout vec2 weightSum,
                  inout vec2 weightedSum) {
  vec2 first = position - spaceRadius;
  vec3 left = vec3(sampleAt(frame, first.x - 1.0, first.y - 1.0),
                   sampleAt(frame, first.x - 1.0, first.y), 0.0);
  vec3 centre = vec3(sampleAt(frame, first.x, first.y - 1.0), sampleAt(frame, first.x, first.y),
                     0.0);
  vec3 right = vec3(sampleAt(frame, first.x + 1.0, first.y - 1.0),
                    sampleAt(frame, first.x + 1.0, first.y), 0.0);
  float y = first.y;
  for (int windowRow = 0; windowRow < range; ++windowRow) {
    left.z = sampleAt(frame, first.x - 1.0, y + 1.0);
    centre.z = sampleAt(frame, first.x, y + 1.0);
    right.z = sampleAt(frame, first.x + 1.0, y + 1.0);
    vec3 block0 = left;
    vec3 block1 = centre;
    vec3 block2 = right;
    float x = first.x;
    for (int windowColumn = 0; windowColumn < range; ++windowColumn) {
      vec3 block3 = column(frame, x + 2.0, y);
      vec2 distance = vec2(
          patchDistance(reference[0] - block0, reference[1] - block1, reference[2] - block2),
          patchDistance(reference[1] - block1, reference[2] - block2, reference[3] - block3));
      vec2 weight = similarityWeight(distance);
      weightSum += weight;
      weightedSum += weight * vec2(block1.y, block2.y);
      block0 = block1;
      block1 = block2;
      block2 = block3;
      x += 1.0;
    }
    left.xy = left.yz;
    centre.xy = centre.yz;
    right.xy = right.yz;
    y += 1.0;
  }
}

void main() {
  vec2 texel = pixelPosition();
  vec2 position = vec2(4.0 * texel.x + offset, texel.y);
  vec3 reference[4];
  reference[0] = column(CENTRE_FRAME, position.x - 1.0, position.y);
  reference[1] = column(CENTRE_FRAME, position.x, position.y);
  reference[2] = column(CENTRE_FRAME, position.x + 1.0, position.y);
  reference[3] = column(CENTRE_FRAME, position.x + 2.0, position.y);

  vec2 weightSum = vec2(0.0);
  vec2 weightedSum = vec2(0.0);
#define SEARCH(frame) searchWindow(frame, position, reference, weightSum, weightedSum)
  FOR_EACH_FRAME(SEARCH);
  vec4 weightSums = vec4(weightSum, 0.0, 0.0);
  vec4 weightedSums = vec4(weightedSum, 0.0, 0.0);

  // The second pair's reference block shares its left two columns with the first's.
  reference[0] = reference[2];
  reference[1] = reference[3];
  reference[2] = column(CENTRE_FRAME, position.x + 3.0, position.y);
  reference[3] = column(CENTRE_FRAME, position.x + 4.0, position.y);
  position.x += 2.0;
  weightSum = vec2(0.0);
  weightedSum = vec2(0.0);
  FOR_EACH_FRAME(SEARCH);
  weightSums.zw = weightSum;
  weightedSums.zw = weightedSum;

  vec4 filtered = normalise(weightedSums, weightSums);
#ifdef TALUVIC_WRONG_INTERIOR
  // A wrong kernel for the tests of the host's check of a run's output: right within 32
  // texels of an edge of the output, half of the result further in. Frames W samples wide
  // are 3W texels of L16, their output 3 ceil(W / 4) texels.
  ivec2 frameSize = textureSize(CENTRE_FRAME, 0);
  ivec2 outputSize = ivec2(3 * ((frameSize.x / 3 + 3) / 4), frameSize.y);
  ivec2 outputTexel = ivec2(texel);
  if (all(greaterThanEqual(outputTexel, ivec2(32))) &&
      all(lessThan(outputTexel, outputSize - 32))) {
    filtered *= 0.5;
  }
#endif
  writeResult(filtered);
}
