// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/kernel_tool/frame_patterns.h"
#include "reference/filter.h"
#include "reference/output_comparison.h"

namespace {

using Family = TKernelFamily;

constexpr Family kFamilies[] = {Family::Test1, Family::Test2, Family::Test3, Family::Test4};

// A small frame: 8 x 6 pixels, a row of 24 samples.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 6;

std::vector<reference::Frame> FrameSet(Family family, const FramePattern& pattern, int t) {
  reference::FamilyLayout layout = reference::LayoutFor(family, kFrameWidth, kFrameHeight);
  std::vector<reference::Frame> frames;
  for (int k = 0; k < 2 * t + 1; ++k) {
    frames.push_back(
        MakeFrame(pattern, layout.InputWidth, layout.InputHeight, layout.Channels, k, 2 * t + 1));
  }
  return frames;
}

reference::Output FilterSmallFrame(Family family, const std::vector<reference::Frame>& frames,
                                   const reference::Parameters& parameters) {
  reference::FamilyLayout layout = reference::LayoutFor(family, kFrameWidth, kFrameHeight);
  return reference::Filter(family, frames, parameters, layout.OutputWidth, layout.OutputHeight);
}

// Where channel k of output texel (x, y) lies in the frame's sample stream: sample
// `Index` of row `Row`, with neighbours `Spacing` samples apart along the row.
struct StreamPosition {
  int Index;
  int Row;
  int Spacing;
};

StreamPosition StreamPositionOf(Family family, int x, int y, int k, int offset) {
  switch (family) {
    case Family::Test1:
      return {4 * (x + offset) + k, y, 4};
    case Family::Test2:
      return {4 * x + offset + k, y, 1};
    case Family::Test3:
      return {4 * x + 2 * offset + k, y, 2};
    case Family::Test4:
      return {2 * (x + offset) + k / 2, 2 * y + k % 2, 1};
  }
  return {};
}

TEST(ReferenceFilter, ConstantFramesGiveTheConstant) {
  for (Family family : kFamilies) {
    for (int t = 0; t <= 2; ++t) {
      auto frames = FrameSet(family, {FramePattern::Kind::Constant, 40000}, t);
      for (int r : {1, 3}) {
        reference::Output output = FilterSmallFrame(family, frames, {r, 1.0f, 0.0f});
        for (float value : output.Samples) {
          ASSERT_EQ(std::lround(value * 65535.0f), 40000)
              << "family " << static_cast<int>(family) + 1 << " t " << t << " r " << r;
        }
      }
    }
  }
}

// With every weight but the self-candidate's underflowing, the output is the centre
// frame's samples in the family's channel order.
TEST(ReferenceFilter, UnderflowingWeightsReproduceTheCentreSamples) {
  for (Family family : kFamilies) {
    for (int t = 0; t <= 2; ++t) {
      auto frames = FrameSet(family, {FramePattern::Kind::Noise, 7}, t);
      const reference::Frame& centre = frames[t];
      const int rowSamples = centre.Width * centre.Channels;
      for (int offset : {0, 1}) {
        reference::Output output =
            FilterSmallFrame(family, frames, {2, 1.0e4f, static_cast<float>(offset)});
        for (int y = 0; y < output.Height; ++y) {
          for (int x = 0; x < output.Width; ++x) {
            for (int k = 0; k < 4; ++k) {
              StreamPosition p = StreamPositionOf(family, x, y, k, offset);
              if (p.Index >= rowSamples) {
                continue;
              }
              ASSERT_EQ(std::lround(output.At(x, y, k) * 65535.0f),
                        centre.Samples[p.Row * rowSamples + p.Index])
                  << "family " << static_cast<int>(family) + 1 << " t " << t << " offset " << offset
                  << " texel " << x << "," << y << " channel " << k;
            }
          }
        }
      }
    }
  }
}

// With `H2` = 0 every output is the plain mean of its window in every frame: an impulse
// in the centre frame shows exactly which samples the window covers.
TEST(ReferenceFilter, ZeroH2AveragesTheCentredWindow) {
  for (Family family : kFamilies) {
    for (int t = 0; t <= 2; ++t) {
      auto frames = FrameSet(family, {FramePattern::Kind::Impulse, 0}, t);
      const int impulseIndex = frames[0].Width * frames[0].Channels / 2;
      const int impulseRow = kFrameHeight / 2;
      for (int r : {1, 2}) {
        const float share = 1.0f / static_cast<float>((2 * r + 1) * (2 * r + 1) * (2 * t + 1));
        reference::Output output = FilterSmallFrame(family, frames, {r, 0.0f, 0.0f});
        for (int y = 0; y < output.Height; ++y) {
          for (int x = 0; x < output.Width; ++x) {
            for (int k = 0; k < 4; ++k) {
              StreamPosition p = StreamPositionOf(family, x, y, k, 0);
              int along = p.Index - impulseIndex;
              bool covered = along % p.Spacing == 0 && std::abs(along) <= r * p.Spacing &&
                             std::abs(p.Row - impulseRow) <= r;
              ASSERT_NEAR(output.At(x, y, k), covered ? share : 0.0f, 1e-6f)
                  << "family " << static_cast<int>(family) + 1 << " t " << t << " r " << r
                  << " texel " << x << "," << y << " channel " << k;
            }
          }
        }
      }
    }
  }
}

// Test2 counts samples and Test4 texels of two samples at the frame border: through
// stage 0 the sample left of column 0 is sample 0 in Test2 and sample 1 in Test4;
// through a wrapping stage it is the last sample of the row in both.
TEST(ReferenceFilter, BordersClampOnStageZeroAndWrapOnTheOthers) {
  struct BorderCase {
    Family Which;
    int T;
    int Stage;          // the frame that holds the samples
    int LeftOfColumn0;  // the sample read for column -1
    int RowAbove0;      // the row read for row -1
  };
  const int last = 3 * kFrameWidth - 1;
  const BorderCase cases[] = {
      {Family::Test2, 0, 0, 0, 0},
      {Family::Test2, 1, 0, 0, 0},
      {Family::Test2, 1, 2, last, kFrameHeight - 1},
      {Family::Test4, 0, 0, 1, 0},
      {Family::Test4, 2, 3, last, kFrameHeight - 1},
  };
  for (const BorderCase& c : cases) {
    // Every frame 0, but for distinct values in stage c.Stage: 100 * (row + 1) + column.
    auto frames = FrameSet(c.Which, {FramePattern::Kind::Constant, 0}, c.T);
    reference::Frame& frame = frames[c.Stage];
    const int rowSamples = frame.Width * frame.Channels;
    for (int row = 0; row < frame.Height; ++row) {
      for (int i = 0; i < rowSamples; ++i) {
        frame.Samples[row * rowSamples + i] = static_cast<std::uint16_t>(100 * (row + 1) + i);
      }
    }
    // Output sample (column 0, row 0) with r = 1 and `H2` = 0: the mean of columns -1..1
    // and rows -1..1 over all frames.
    float sum = 0.0f;
    for (int row : {c.RowAbove0, 0, 1}) {
      for (int column : {c.LeftOfColumn0, 0, 1}) {
        sum += static_cast<float>(100 * (row + 1) + column);
      }
    }
    const float expected = sum / 65535.0f / static_cast<float>(9 * (2 * c.T + 1));
    reference::Output output = FilterSmallFrame(c.Which, frames, {1, 0.0f, 0.0f});
    EXPECT_NEAR(output.At(0, 0, 0), expected, 1e-6f)
        << "family " << static_cast<int>(c.Which) + 1 << " t " << c.T << " stage " << c.Stage;
  }
}

// Away from the left and right borders Test4 computes what Test2 computes for the same
// samples: only the packing differs.
TEST(ReferenceFilter, Test4MatchesTest2AwayFromTheSideBorders) {
  const int t = 1;
  const int r = 2;
  const FramePattern noise{FramePattern::Kind::Noise, 11};
  auto test2Frames = FrameSet(Family::Test2, noise, t);
  auto test4Frames = FrameSet(Family::Test4, noise, t);
  ASSERT_EQ(test2Frames[0].Samples, test4Frames[0].Samples);
  const reference::Parameters parameters{r, 1.0e-6f, 0.0f};
  reference::Output test2 = FilterSmallFrame(Family::Test2, test2Frames, parameters);
  reference::Output test4 = FilterSmallFrame(Family::Test4, test4Frames, parameters);
  for (int y = 0; y < test4.Height; ++y) {
    for (int x = 0; x < test4.Width; ++x) {
      for (int k = 0; k < 4; ++k) {
        int column = 2 * x + k / 2;
        int row = 2 * y + k % 2;
        if (column - r - 1 < 0 || column + r + 1 >= 3 * kFrameWidth) {
          continue;
        }
        EXPECT_EQ(test4.At(x, y, k), test2.At(column / 4, row, column % 4))
            << "sample " << column << " of row " << row;
      }
    }
  }
}

// A region computes its texels as the whole output does and leaves the rest at 0; the
// comparison over it sees only its texels.
TEST(ReferenceFilter, ARegionComputesAndComparesItsTexelsAlone) {
  const Family family = Family::Test3;
  const auto frames = FrameSet(family, {FramePattern::Kind::Noise, 5}, 1);
  const reference::FamilyLayout layout = reference::LayoutFor(family, kFrameWidth, kFrameHeight);
  const reference::Parameters parameters{2, 1.0e-6f, 0.0f};
  const reference::Output whole = FilterSmallFrame(family, frames, parameters);
  const reference::Rect region[] = {{0, 0, 2, 1}, {4, 3, 6, 6}};
  const reference::Output part = reference::Filter(family, frames, parameters, layout.OutputWidth,
                                                   layout.OutputHeight, region);
  const auto inside = [&](int x, int y) {
    for (const reference::Rect& rect : region) {
      if (x >= rect.X0 && x < rect.X1 && y >= rect.Y0 && y < rect.Y1) {
        return true;
      }
    }
    return false;
  };
  // The whole output as stored, with one sample far off inside the region and one outside.
  reference::KernelOutput stored{layout.OutputWidth, layout.OutputHeight, {}};
  for (int y = 0; y < layout.OutputHeight; ++y) {
    for (int x = 0; x < layout.OutputWidth; ++x) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(part.At(x, y, k), inside(x, y) ? whole.At(x, y, k) : 0.0f) << x << "," << y;
        stored.Samples.push_back(
            static_cast<std::uint16_t>(std::lround(65535 * whole.At(x, y, k))));
      }
    }
  }
  stored.Samples[(3 * layout.OutputWidth + 5) * 4 + 2] += 7;
  stored.Samples[(1 * layout.OutputWidth + 5) * 4 + 0] += 90;
  const reference::LargestDifference largest =
      reference::CompareWithReference(stored, part, region);
  EXPECT_EQ(largest.Compared, (2 * 1 + 2 * 3) * 4);
  EXPECT_NEAR(largest.Steps, 7.0, 0.5);
  EXPECT_EQ(largest.X, 5);
  EXPECT_EQ(largest.Y, 3);
  EXPECT_EQ(largest.Channel, 2);
  EXPECT_NEAR(reference::CompareWithReference(stored, whole).Steps, 90.0, 0.5);
}

}  // namespace
