// SPDX-License-Identifier: Apache-2.0
// What every kernel shares: the constant registers, the frame set on sampler stages
// 0 to 2t, quarter-texel addressing, `patchWeights`, the similarity weight and the result.
//
// Before including this file a kernel defines TEMPORAL_RADIUS (0 to 3) and
// CONSTANT_MODE (0 for Tests 1 to 3, 1 for Test4). Built with TALUVIC_COUNT, a kernel
// counts its fetches and exponentials instead of filtering and writes
// (fetches / 65535, exponentials / 65535, 0, 0), which a 16-bit target stores as the
// integers themselves.

// The host writes registers by number: c0..c15 as float4, i0 and i1 as int4. A storage
// buffer, not a uniform block: on lavapipe (Mesa 22.3) each submission of a draw that reads
// a uniform block costs about 30 ms and keeps about 4 MB for good.
layout(set = 0, binding = 0, std430) readonly buffer Constants {
  vec4 c[16];
  ivec4 i[2];
};

#if CONSTANT_MODE == 0
#define inverseSize (c[0].xy)
#define spaceRadius (c[1].x)
#define H2 (c[2].x)
#define offset (c[3].x)
#define range (i[0].x)
#elif CONSTANT_MODE == 1
#define delta(k) (c[k].xy)
#define inverseSize (c[12].xy)
#define spaceRadius (c[13].xy)
#define H2 (c[14].x)
#define offset (c[15].x)
#define range (i[0].x)
#define range2 (i[1].x)
#else
#error CONSTANT_MODE must be 0 or 1
#endif

// Stage k is binding k of set 1. Stage 0 clamps and the others wrap (host sampler state),
// so each frame's work is written out with its own sampler, never through an index.
layout(set = 1, binding = 0) uniform sampler2D s0;
#if TEMPORAL_RADIUS >= 1
layout(set = 1, binding = 1) uniform sampler2D s1;
layout(set = 1, binding = 2) uniform sampler2D s2;
#endif
#if TEMPORAL_RADIUS >= 2
layout(set = 1, binding = 3) uniform sampler2D s3;
layout(set = 1, binding = 4) uniform sampler2D s4;
#endif
#if TEMPORAL_RADIUS >= 3
layout(set = 1, binding = 5) uniform sampler2D s5;
layout(set = 1, binding = 6) uniform sampler2D s6;
#endif

// FOR_EACH_FRAME(F) expands to F(s0); F(s1); ... in stage order; CENTRE_FRAME is stage t.
#if TEMPORAL_RADIUS == 0
#define CENTRE_FRAME s0
#define FOR_EACH_FRAME(F) F(s0)
#elif TEMPORAL_RADIUS == 1
#define CENTRE_FRAME s1
#define FOR_EACH_FRAME(F) F(s0); F(s1); F(s2)
#elif TEMPORAL_RADIUS == 2
#define CENTRE_FRAME s2
#define FOR_EACH_FRAME(F) F(s0); F(s1); F(s2); F(s3); F(s4)
#elif TEMPORAL_RADIUS == 3
#define CENTRE_FRAME s3
#define FOR_EACH_FRAME(F) F(s0); F(s1); F(s2); F(s3); F(s4); F(s5); F(s6)
#else
#error TEMPORAL_RADIUS must be 0 to 3
#endif

layout(location = 0) out vec4 result;

#ifdef TALUVIC_COUNT
uint fetchCount = 0u;
uint exponentialCount = 0u;
#define COUNT_FETCH() fetchCount += 1u
#define COUNT_EXPONENTIALS(n) exponentialCount += (n)
#else
#define COUNT_FETCH()
#define COUNT_EXPONENTIALS(n)
#endif

// The output texel's column and row, in whole numbers.
vec2 pixelPosition() { return floor(gl_FragCoord.xy); }

// Texture coordinate of input texel (x, y): a quarter texel inside it, so that
// coordinates built from it stay inside their texel through the window loops.
vec2 texelCoord(vec2 texel) { return (texel + 0.25) * inverseSize; }

// Every texture read of a kernel goes through here, so the counting build sees it.
vec4 fetch(sampler2D frame, vec2 coord) {
  COUNT_FETCH();
  return textureLod(frame, coord, 0.0);
}

// `patchWeights`[i + 1][j + 1] weighs patch offset (i, j), column i, row j.
const mat3 patchWeights = mat3(0.07, 0.12, 0.07, 0.12, 0.2, 0.12, 0.07, 0.12, 0.07);

// Patch distance from the differences reference - candidate of the patch's three
// columns, each column (row -1, row 0, row +1).
float patchDistance(vec3 left, vec3 centre, vec3 right) {
  return dot(patchWeights[0], left * left) + dot(patchWeights[1], centre * centre) +
         dot(patchWeights[2], right * right);
}

// The same for four patches side by side: each patch column's differences as three rows
// (row -1, row 0, row +1) of four lanes.
vec4 patchDistance(mat3x4 left, mat3x4 centre, mat3x4 right) {
  return matrixCompMult(left, left) * patchWeights[0] +
         matrixCompMult(centre, centre) * patchWeights[1] +
         matrixCompMult(right, right) * patchWeights[2];
}

// -2^24 * log2(e): with it the weight is e^(-2^24 * H2 * d). Built with
// TALUVIC_HALVED_EXPONENT, a kernel weighs with half of it: a wrong kernel, for the tests of
// the host's check of a run's output.
#ifdef TALUVIC_HALVED_EXPONENT
const float exponentFactor = -24204406.0 / 2.0;
#else
const float exponentFactor = -24204406.0;
#endif

#define SIMILARITY_WEIGHT(type, lanes)               \
  type similarityWeight(type distance) {             \
    COUNT_EXPONENTIALS(lanes);                       \
    return exp2((distance * H2) * exponentFactor);   \
  }
SIMILARITY_WEIGHT(float, 1u)
SIMILARITY_WEIGHT(vec2, 2u)
SIMILARITY_WEIGHT(vec4, 4u)

// The reciprocal of the weight sum first, then the product.
vec4 normalise(vec4 weightedSum, vec4 weightSum) { return weightedSum * (1.0 / weightSum); }

void writeResult(vec4 value) {
#ifdef TALUVIC_COUNT
  result = vec4(float(fetchCount), float(exponentialCount), 0.0, 0.0) / 65535.0;
#else
  result = value;
#endif
}
