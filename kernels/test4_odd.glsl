// SPDX-License-Identifier: Apache-2.0
// Test4 for odd r = 2m + 1: the walk starts at texel column C0 = X' - m. The block of the
// first window offset, dx = -r, is exactly texel columns C0 - 1 and C0, so each line
// starts with that leading offset and the steps end at dx = r.
#include "test4.glsl"

void searchLine(sampler2D frame, vec2 coord) {
  Strip strip = startLine(frame, coord);
  addCandidates(strip.left[0], strip.left[1], strip.centre[0], strip.centre[1]);
  walkSteps(frame, coord, strip);
}
