#include "run_geometry.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(InputSize(TestInfos[c.Row], c.W, c.H), c.Input) << c.Row << " " << c.W;
    EXPECT_EQ(OutputSize(TestInfos[c.Row], c.W, c.H), c.Output) << c.Row << " " << c.W;
  }
}

TEST(RunGeometry, KernelNames) {
  EXPECT_EQ(KernelName(TestInfos[1], 4, 0), "PS2T0");
  EXPECT_EQ(KernelName(TestInfos[2], 1, 2), "PS3T2");
  EXPECT_EQ(KernelName(TestInfos[3], 3, 1), "PS4ODDT1");
  EXPECT_EQ(KernelName(TestInfos[3], 4, 2), "PS4EVENT2");
}

TEST(RunGeometry, ConstantsOfBothModes) {
  TKernelConstants constants;
  FillConstants(constants, TestInfos[3], {1080, 480}, 3);
  EXPECT_EQ(constants.F[0], (std::array<float, 4>{-1.0f / 1080, -1.0f / 480, 0, 0}));
  EXPECT_EQ(constants.F[4], (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(constants.F[11], (std::array<float, 4>{1.0f / 1080, 2.0f / 480, 0, 0}));
  EXPECT_EQ(constants.F[12][0], 1.0f / 1080);
  EXPECT_EQ(constants.F[13][0], 1.0f);
  EXPECT_EQ(constants.F[13][1], 3.0f);
  EXPECT_EQ(constants.F[14][0], 1.0f);
  EXPECT_EQ(constants.I[0][0], 7);
  EXPECT_EQ(constants.I[1][0], 3);
  FillConstants(constants, TestInfos[3], {1080, 480}, 4);
  EXPECT_EQ(constants.F[13][0], 2.0f);
  EXPECT_EQ(constants.F[13][1], 4.0f);

  // Mode 0 writes c0.xy, c1.x, c2.x, c3.x and i0.x; the rest keeps its values.
  FillConstants(constants, TestInfos[1], {2160, 480}, 2);
  EXPECT_EQ(constants.F[0], (std::array<float, 4>{1.0f / 2160, 1.0f / 480, 0, 0}));
  EXPECT_EQ(constants.F[1], (std::array<float, 4>{2.0f, -1.0f / 480, 0, 0}));
  EXPECT_EQ(constants.F[2][0], 1.0f);
  EXPECT_EQ(constants.F[3][0], 0.0f);
  EXPECT_EQ(constants.I[0][0], 5);
}

}  // namespace
