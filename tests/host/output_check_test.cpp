// SPDX-License-Identifier: Apache-2.0
#include "output_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The region touches every edge, covers no texel twice and holds 2048 samples once the
// output has room for four whole corner blocks.
TEST(OutputCheck, RegionIsACornerBlockAtEachCornerClippedToTheOutput) {
  struct TCase {
    TTextureSize Output;
    size_t Blocks;
    int Samples;
  };
  const TCase cases[] = {
      {{540, 480}, 4, 2048},                        // 720 x 480, Tests 1 to 3
      {{1080, 240}, 4, 2048},                       // 720 x 480, Test4
      {{48, 32}, 4, 2048},    {{96, 16}, 2, 2048},  // the top and bottom blocks meet
      {{9, 6}, 1, 9 * 6 * 4},
  };
  for (const TCase& c : cases) {
    const std::vector<reference::Rect> region = CheckRegion(c.Output);
    EXPECT_EQ(region.size(), c.Blocks);
    std::vector<int> covered(static_cast<size_t>(c.Output.Width) * c.Output.Height);
    int samples = 0;
    for (const reference::Rect& rect : region) {
      for (int y = rect.Y0; y < rect.Y1; ++y) {
        for (int x = rect.X0; x < rect.X1; ++x) {
          ++covered[static_cast<size_t>(y) * c.Output.Width + x];
          samples += 4;
        }
      }
    }
    EXPECT_EQ(samples, c.Samples) << c.Output.Width;
    EXPECT_LE(*std::max_element(covered.begin(), covered.end()), 1);
    // The four corner texels, hence all four edges.
    const int w = c.Output.Width;
    const int h = c.Output.Height;
    for (const size_t corner : {0, w - 1, (h - 1) * w, h * w - 1}) {
      EXPECT_EQ(covered[corner], 1) << c.Output.Width << " corner " << corner;
    }
  }
}

TEST(OutputCheck, OneStepIsTheLimit) {
  EXPECT_TRUE(OutputCorrect({1.0, 2048}));
  EXPECT_FALSE(OutputCorrect({1.01, 2048}));
  const TRunResult run = WrongOutputRun("PS4ODDT2", 3, 2, {12.46, 2048, 1079, 239, 3});
  EXPECT_EQ(run.Status, TRunStatus::WrongOutput);
  EXPECT_EQ(run.Verification->X, 1079);
  EXPECT_EQ(run.Message,
            "PS4ODDT2 (r=3, t=2) gives wrong output: 12.5 steps of the 16-bit scale from the "
            "reference model at output texel 1079,239 channel 3 (at most 1.0 allowed; 2048 "
            "samples compared)");
}

}  // namespace
