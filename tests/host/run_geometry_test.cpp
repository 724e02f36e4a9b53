// SPDX-License-Identifier: Apache-2.0
#include "run_geometry.h"

#include <gtest/gtest.h>

#include "d3d9/texel_formats.h"
#include "reference/family.h"

namespace {

TEST(RunGeometry, TextureSizesOfTheCatalogue) {
  struct TCase {
    int Row, W, H;
    TTextureSize Input, Output;
  };
  const TCase cases[] = {
      {0, 720, 480, {540, 480}, {540, 480}},
      {1, 720, 480, {2160, 480}, {540, 480}},
      {2, 720, 480, {1080, 480}, {540, 480}},
      {3, 720, 480, {1080, 480}, {1080, 240}},
      {1, 1440, 1080, {4320, 1080}, {1080, 1080}},
      {3, 1440, 1080, {2160, 1080}, {2160, 540}},
      // Odd sizes round up to whole texels.
      {2, 5, 3, {8, 3}, {6, 3}},
      {3, 5, 3, {8, 3}, {9, 2}},
      {0, 1, 1, {1, 1}, {3, 1}},
  };
  for (const auto& c : cases) {
    const TTestInfo& test = TestInfos[c.Row];
    EXPECT_EQ(InputSize(test, c.W, c.H), c.Input) << c.Row << " " << c.W;
    EXPECT_EQ(OutputSize(test, c.W, c.H), c.Output) << c.Row << " " << c.W;
    // The reference model, which checks the runs, states the same textures on its own.
    const reference::FamilyLayout layout = reference::LayoutFor(test.Family, c.W, c.H);
    EXPECT_EQ(layout.Channels, SamplesPerTexel(test.InputFormat)) << c.Row;
    EXPECT_EQ((TTextureSize{layout.InputWidth, layout.InputHeight}), c.Input)
        << c.Row << " " << c.W;
    EXPECT_EQ((TTextureSize{layout.OutputWidth, layout.OutputHeight}), c.Output)
        << c.Row << " " << c.W;
  }
}

TEST(RunGeometry, Mode1RegistersHoldTheDeltaTable) {
  TKernelConstants k;
  FillConstants(k, 1, {48, 6}, 3, 0.5f, 1.0f);
  // `delta` entry 3 (j + 1) + (k + 1) is (k / width, j / height), j = -1..2, k = -1..1.
  for (int j = -1; j <= 2; ++j) {
    for (int column = -1; column <= 1; ++column) {
      const int entry = 3 * (j + 1) + (column + 1);
      EXPECT_EQ(k.F[entry][0], static_cast<float>(column) / 48.0f) << entry;
      EXPECT_EQ(k.F[entry][1], static_cast<float>(j) / 6.0f) << entry;
    }
  }
  EXPECT_EQ(k.F[12][0], 1.0f / 48.0f);  // `inverseSize`
  EXPECT_EQ(k.F[12][1], 1.0f / 6.0f);
  EXPECT_EQ(k.F[13][0], 1.0f);  // `spaceRadius`: (r div 2, r)
  EXPECT_EQ(k.F[13][1], 3.0f);
  EXPECT_EQ(k.F[14][0], 0.5f);  // `H2`
  EXPECT_EQ(k.F[15][0], 1.0f);  // `offset`
  EXPECT_EQ(k.I[0][0], 7);      // `range`
  EXPECT_EQ(k.I[1][0], 3);      // `range2`
  FillConstants(k, 1, {48, 6}, 4, kHostH2, kHostOffset);
  EXPECT_EQ(k.F[13][0], 2.0f);
  EXPECT_EQ(k.F[13][1], 4.0f);
  EXPECT_EQ(ModeRegisters(1).Float, 16u);
  EXPECT_EQ(ModeRegisters(1).Int, 2u);
}

TEST(RunGeometry, Mode0WritesOnlyItsRegisters) {
  TKernelConstants k;
  FillConstants(k, 1, {48, 6}, 3, 0.5f, 1.0f);
  FillConstants(k, 0, {96, 8}, 3, kHostH2, kHostOffset);
  EXPECT_EQ(k.F[0], (std::array<float, 4>{1.0f / 96, 1.0f / 8, 0, 0}));  // `inverseSize`
  // c1.x is `spaceRadius`; c1.y still holds the delta entry Test4 left there.
  EXPECT_EQ(k.F[1], (std::array<float, 4>{3.0f, -1.0f / 6, 0, 0}));
  EXPECT_EQ(k.F[2][0], 1.0f);  // `H2`
  EXPECT_EQ(k.F[3][0], 0.0f);  // `offset`
  EXPECT_EQ(k.I[0][0], 7);
  EXPECT_EQ(ModeRegisters(0).Float, 4u);
  EXPECT_EQ(ModeRegisters(0).Int, 1u);
}

}  // namespace
