// SPDX-License-Identifier: Apache-2.0
#include "draw_bands.h"

#include <gtest/gtest.h>

namespace {

// Each band is planned at half the budget, never more bands than rows, never none.
TEST(DrawBands, ABandTakesAtMostHalfTheBudget) {
  constexpr std::uint64_t kMs = 1'000'000;
  struct Case {
    int32_t Height, ProbeRows;
    std::uint64_t ProbeNanoseconds;
    int32_t Bands;
  };
  const Case cases[] = {
      {1080, 16, 20 * kMs, 14},          // 1.35 s in all: 14 bands of 96 ms
      {1080, 16, 1 * kMs, 1},            // 68 ms: one piece
      {1080, 16, 1480 * kMs / 1000, 1},  // just under half the budget
      {1080, 16, 1482 * kMs / 1000, 2},  // just over
      {4, 1, 900 * kMs, 4},  // a row over the budget: a band per row is the least there is
      {480, 7, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BandCount(c.Height, c.ProbeRows, c.ProbeNanoseconds), c.Bands)
        << c.Height << " rows, " << c.ProbeNanoseconds << " ns for " << c.ProbeRows;
  }
  EXPECT_EQ(ProbeRows(1080), 16);
  EXPECT_EQ(ProbeRows(2160), 33);
  EXPECT_EQ(ProbeRows(8), 8);
}

// The bands cover every row of the target once, top to bottom, at full width.
TEST(DrawBands, BandsTileTheTarget) {
  for (const int32_t count : {1, 3, 7, 1080}) {
    const std::vector<reference::Rect> bands = BandRects({1440, 1080}, count);
    ASSERT_EQ(bands.size(), static_cast<size_t>(count));
    int next = 0;
    for (const reference::Rect& band : bands) {
      EXPECT_EQ(band.X0, 0);
      EXPECT_EQ(band.X1, 1440);
      EXPECT_EQ(band.Y0, next);
      EXPECT_GT(band.Y1, band.Y0);
      next = band.Y1;
    }
    EXPECT_EQ(next, 1080);
  }
}

}  // namespace
