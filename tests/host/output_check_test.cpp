// SPDX-License-Identifier: Apache-2.0
#include "output_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Texel counts of the region over an output, one per texel.
std::vector<int> Coverage(TTextureSize output, const std::vector<reference::Rect>& region) {
  std::vector<int> covered(static_cast<size_t>(output.Width) * output.Height);
  for (const reference::Rect& rect : region) {
    EXPECT_TRUE(0 <= rect.X0 && rect.X0 < rect.X1 && rect.X1 <= output.Width && 0 <= rect.Y0 &&
                rect.Y0 < rect.Y1 && rect.Y1 <= output.Height)
        << rect.X0 << "," << rect.Y0 << " to " << rect.X1 << "," << rect.Y1;
    for (int y = std::max(rect.Y0, 0); y < std::min(rect.Y1, output.Height); ++y) {
      for (int x = std::max(rect.X0, 0); x < std::min(rect.X1, output.Width); ++x) {
        ++covered[static_cast<size_t>(y) * output.Width + x];
      }
    }
  }
  return covered;
}

// Whether a texel of x0 <= x < x1, y0 <= y < y1 is checked.
bool AnyChecked(const std::vector<int>& covered, int width, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (covered[static_cast<size_t>(y) * width + x] > 0) {
        return true;
      }
    }
  }
  return false;
}

// The region covers no texel twice and stays inside the output, touches all four edges at
// the corners, reaches every part of the output and, where the output has one, its
// interior 32 texels from every edge; it never holds more than kMaxCheckedSamples, a small
// output is checked whole, and it takes one submission of draws on the Vulkan device
// (CommandBatch::kDraws). The same output size gives the same region.
TEST(OutputCheck, RegionIsTheCornersAndASeededScatterOverTheOutput) {
  struct TCase {
    TTextureSize Output;
    bool Whole;
  };
  const TCase cases[] = {
      {{540, 480}, false},   {{1080, 240}, false},  // 720 x 480: Tests 1 to 3, Test4
      {{1080, 1080}, false}, {{2160, 540}, false},  // 1440 x 1080
      {{120, 96}, false},    {{48, 32}, false},    {{96, 16}, false}, {{3000, 2}, false},
      {{2, 3000}, false},    {{41, 32}, false},    {{40, 32}, true},  // kMaxCheckedSamples exactly
      {{9, 6}, true},        {{1, 1}, true},
  };
  for (const TCase& c : cases) {
    const int w = c.Output.Width;
    const int h = c.Output.Height;
    const std::string name = std::to_string(w) + "x" + std::to_string(h);
    const std::vector<reference::Rect> region = CheckRegion(c.Output);
    const std::vector<int> covered = Coverage(c.Output, region);
    const int texels = static_cast<int>(std::count(covered.begin(), covered.end(), 1));
    EXPECT_LE(*std::max_element(covered.begin(), covered.end()), 1) << name;
    EXPECT_LE(4 * texels, kMaxCheckedSamples) << name;
    EXPECT_EQ(texels == w * h, c.Whole) << name;
    EXPECT_LE(region.size(), 64u) << name;
    for (const size_t corner : {0, w - 1, (h - 1) * w, h * w - 1}) {
      EXPECT_EQ(covered[corner], 1) << name << " corner " << corner;
    }
    // Every part of a 4 x 4 partition that holds a texel holds a checked one.
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) {
        const int x0 = w * i / 4;
        const int x1 = w * (i + 1) / 4;
        const int y0 = h * j / 4;
        const int y1 = h * (j + 1) / 4;
        EXPECT_TRUE(x0 == x1 || y0 == y1 || AnyChecked(covered, w, x0, y0, x1, y1))
            << name << " part " << i << "," << j;
      }
    }
    if (w > 64 && h > 64) {
      EXPECT_TRUE(AnyChecked(covered, w, 32, 32, w - 32, h - 32)) << name;
    }
    const std::vector<reference::Rect> again = CheckRegion(c.Output);
    EXPECT_TRUE(std::equal(region.begin(), region.end(), again.begin(), again.end(),
                           [](const reference::Rect& a, const reference::Rect& b) {
                             return a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1;
                           }))
        << name;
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
