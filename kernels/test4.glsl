// SPDX-License-Identifier: Apache-2.0
// Test4: G16R16 frames read as one stream of samples per line: sample column s is
// component s mod 2 of texel column s div 2, so patches and window offsets cross texel
// boundaries. Output texel (X, Y) filters sample columns 2X' and 2X' + 1
// (X' = X + `offset`) of lines 2Y and 2Y + 1, lanes (column, line) (0, 0), (0, 1), (1, 0),
// (1, 1). The four share every window offset, so one candidate block of 4 x 4 samples
// serves all four.
//
// A window line is walked one texel column at a time, each new column giving two window
// offsets; where the walk starts depends on the parity of r, so test4_even.glsl and
// test4_odd.glsl each define searchLine and include this file.
#include "common.glsl"

// One texel column of the four lines from one above `coord` to two below: k = 0, 1, 2
// for the column left of `coord`, its own and the one right of it. [0] holds the x
// components, an even sample column, and [1] the y components, the odd one after it.
mat2x4 texelColumn(sampler2D frame, vec2 coord, int k) {
  return transpose(mat4x2(
      fetch(frame, coord + delta(k)).xy, fetch(frame, coord + delta(k + 3)).xy,
      fetch(frame, coord + delta(k + 6)).xy, fetch(frame, coord + delta(k + 9)).xy));
}

// One patch column of the four output samples from two adjacent sample columns of a
// block: `left` gives lanes (0, b), `right` lanes (1, b); patch row j is line b + j.
mat3x4 lanes(vec4 left, vec4 right) {
  return mat3x4(vec4(left.xy, right.xy), vec4(left.yz, right.yz), vec4(left.zw, right.zw));
}

#include "four_lanes.glsl"

// Adds the window offset whose candidate block is the sample columns s0 to s3.
void addCandidates(vec4 s0, vec4 s1, vec4 s2, vec4 s3) {
  accumulate(lanes(s0, s1), lanes(s1, s2), lanes(s2, s3), vec4(s1.yz, s2.yz));
}

// The texels of a window line held between fetches: texel columns C - 1 and C, where C
// is the column `coord` names.
struct Strip {
  mat2x4 left;
  mat2x4 centre;
};

Strip startLine(sampler2D frame, vec2 coord) {
  return Strip(texelColumn(frame, coord, 0), texelColumn(frame, coord, 1));
}

// `range2` steps: each fetches texel column C + 1, adds the window offsets whose blocks
// start at sample columns 2C - 1 and 2C, and moves `coord` on to column C + 1.
void walkSteps(sampler2D frame, inout vec2 coord, inout Strip strip) {
  for (int step = 0; step < range2; ++step) {
    mat2x4 right = texelColumn(frame, coord, 2);
    addCandidates(strip.left[1], strip.centre[0], strip.centre[1], right[0]);
    addCandidates(strip.centre[0], strip.centre[1], right[0], right[1]);
    strip = Strip(strip.centre, right);
    coord.x += inverseSize.x;
  }
}

// Adds the window offsets dx = -r to r of window line dy, in that order; `coord` names
// the walk's start column C0 = X' - `spaceRadius`.x on line 2Y + dy.
void searchLine(sampler2D frame, vec2 coord);

// Adds the whole window of one frame, `range` window lines down from `start`.
void searchWindow(sampler2D frame, vec2 start) {
  vec2 coord = start;
  for (int windowLine = 0; windowLine < range; ++windowLine) {
    searchLine(frame, coord);
    coord.y += inverseSize.y;
  }
}

void main() {
  vec2 texel = pixelPosition();
  vec2 base = texelCoord(vec2(texel.x + offset, 2.0 * texel.y));
  // Sample columns 2X' - 1 to 2X' + 2 of lines 2Y - 1 to 2Y + 2.
  mat2x4 left = texelColumn(CENTRE_FRAME, base, 0);
  mat2x4 centre = texelColumn(CENTRE_FRAME, base, 1);
  mat2x4 right = texelColumn(CENTRE_FRAME, base, 2);
  reference[0] = lanes(left[1], centre[0]);
  reference[1] = lanes(centre[0], centre[1]);
  reference[2] = lanes(centre[1], right[0]);

  // Texel column X' - `spaceRadius`.x, window line dy = -r.
  vec2 start = base - spaceRadius * inverseSize;
#define SEARCH(frame) searchWindow(frame, start)
  FOR_EACH_FRAME(SEARCH);
  writeResult(normalise(weightedSum, weightSum));
}
