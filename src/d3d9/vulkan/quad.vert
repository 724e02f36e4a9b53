// SPDX-License-Identifier: Apache-2.0
#version 450
// Vertices come pre-transformed, in pixels of the render target; the push constant is
// (2 / width, 2 / height).
layout(location = 0) in vec4 position;
layout(push_constant) uniform Target { vec2 scale; };

void main() {
  gl_Position = vec4(position.xy * scale - 1.0, position.z, 1.0);
}
