// SPDX-License-Identifier: Apache-2.0
// Texture sizes, candidate counts and constant registers of a run.
#include "run_geometry.h"

#include "d3d9/texel_formats.h"

TTextureSize InputSize(const TTestInfo& test, int32_t frameWidth, int32_t frameHeight) {
  const auto channels = static_cast<int32_t>(KnownSamplesPerTexel(test.InputFormat));
  return {(3 * frameWidth + channels - 1) / channels, frameHeight};
}

TTextureSize OutputSize(const TTestInfo& test, int32_t frameWidth, int32_t frameHeight) {
  // Layout 2 (Test4) packs 2 x 2 blocks of output samples into a texel, layout 0 four
  // samples of one row; the catalogue uses no other.
  if (test.OutputLayout == 2) {
    return {(frameWidth + 1) / 2 * 3, (frameHeight + 1) / 2};
  }
  return {(frameWidth + 3) / 4 * 3, frameHeight};
}

void FillConstants(TKernelConstants& constants, int32_t mode, TTextureSize input, int32_t radius,
                   float h2, float offset) {
  auto& c = constants.F;
  const float inverseWidth = 1.0f / static_cast<float>(input.Width);
  const float inverseHeight = 1.0f / static_cast<float>(input.Height);
  if (mode == 0) {
    c[0][0] = inverseWidth;
    c[0][1] = inverseHeight;
    c[1][0] = static_cast<float>(radius);
    c[2][0] = h2;
    c[3][0] = offset;
  } else {
    // delta: texel offsets k = -1..1 (columns) on lines j = -1..2, line by line.
    for (int j = -1; j <= 2; ++j) {
      for (int k = -1; k <= 1; ++k) {
        auto& entry = c[3 * (j + 1) + (k + 1)];
        entry[0] = static_cast<float>(k) / static_cast<float>(input.Width);
        entry[1] = static_cast<float>(j) / static_cast<float>(input.Height);
      }
    }
    c[12][0] = inverseWidth;
    c[12][1] = inverseHeight;
    const int32_t wholeColumns = radius / 2;  // of the window's half-width of r samples
    c[13][0] = static_cast<float>(wholeColumns);
    c[13][1] = static_cast<float>(radius);
    c[14][0] = h2;
    c[15][0] = offset;
    constants.I[1][0] = radius;  // range2
  }
  constants.I[0][0] = 2 * radius + 1;  // range
}

TRegisterCounts ModeRegisters(int32_t mode) {
  return mode == 0 ? TRegisterCounts{4, 1} : TRegisterCounts{16, 2};
}
