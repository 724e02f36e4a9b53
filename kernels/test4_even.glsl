// SPDX-License-Identifier: Apache-2.0
// Test4 for even r = 2m: the walk starts at texel column C0 = X' - m, whose x component is
// the centre of the first window offset dx = -r. That block reaches into column C0 + 1,
// so each line starts with the steps and ends with a trailing offset, dx = r, which
// needs one more texel column, C0 + r + 1.
#include "test4.glsl"

void searchLine(sampler2D frame, vec2 coord) {
  Strip strip = startLine(frame, coord);
  walkSteps(frame, coord, strip);
  addCandidates(strip.left[1], strip.centre[0], strip.centre[1], texelColumn(frame, coord, 2)[0]);
}
