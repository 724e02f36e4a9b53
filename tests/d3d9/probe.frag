// SPDX-License-Identifier: Apache-2.0
#version 450
// The layer's test program. i0.x = 0: for target texel p, samples texel p - c1.xy of
// stage 0 and of stage 1 a quarter texel past that texel's corner, and writes
// (stage 0 .r, stage 1 .r, p.x / 65535, p.y / 65535). i0.x = 1: writes stage 0 at texel p.
// c0.xy is 1 / the size of the sampled texture.
layout(set = 0, binding = 0, std430) readonly buffer Constants {
  vec4 c[16];
  ivec4 i[2];
};
layout(set = 1, binding = 0) uniform sampler2D stage0;
layout(set = 1, binding = 1) uniform sampler2D stage1;
layout(location = 0) out vec4 result;

void main() {
  vec2 p = floor(gl_FragCoord.xy);
  if (i[0].x == 0) {
    vec2 uv = (p - c[1].xy + 0.25) * c[0].xy;
    result = vec4(texture(stage0, uv).r, texture(stage1, uv).r, p / 65535.0);
  } else {
    result = texture(stage0, (p + 0.5) * c[0].xy);
  }
}
