#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel_test_support.h"
#include "kernels/shipped_kernels.h"

namespace {

using Kind = FramePattern::Kind;

const char* const kTest2Kernels[] = {"PS2T0", "PS2T1", "PS2T2"};

// Noise, smooth data and an impulse; `H2` 0, small enough for weights between 0 and 1 on
// noise, and 1; `offset` 0 and 1. 8 x 6 and 7 x 5 pixel frames: every window reaches
// past the borders, and at width 7 the last output texel's samples lie past the row end.
TEST_F(KernelTest, Test2KernelsMatchTheReferenceModel) {
  struct Data {
    FramePattern Frames;
    float H2;
    float Offset;
    int Width;
    int Height;
  };
  const Data data[] = {
      {{Kind::Noise, 1}, 0.0f, 0.0f, 8, 6},      {{Kind::Noise, 2}, 1.0e-6f, 1.0f, 8, 6},
      {{Kind::Noise, 3}, 1.0f, 0.0f, 7, 5},      {{Kind::Ramp, 0}, 1.0f, 1.0f, 8, 6},
      {{Kind::Ramp, 0}, 0.05f, 0.0f, 7, 5},      {{Kind::Impulse, 0}, 0.0f, 1.0f, 7, 5},
      {{Kind::Impulse, 0}, 1.0e-6f, 0.0f, 8, 6},
  };
  for (const char* kernel : kTest2Kernels) {
    for (int r = 1; r <= 4; ++r) {
      for (const Data& d : data) {
        ExpectMatchesReference({kernel, d.Frames, r, d.H2, d.Offset, d.Width, d.Height});
      }
    }
  }
}

TEST_F(KernelTest, Test2ConstantFramesGiveTheConstant) {
  for (const char* kernel : kTest2Kernels) {
    const KernelCase c{kernel, {Kind::Constant, 51234}, 3};
    reference::KernelOutput output = Run(ShippedKernels(), c, FrameSet(c));
    for (std::uint16_t stored : output.Samples) {
      ASSERT_EQ(stored, 51234) << Describe(c);
    }
  }
}

// With every weight but the self-candidate's underflowing, output texel (X, Y) holds
// samples 4X + `offset` .. 4X + `offset` + 3 of row Y of the centre frame, red to alpha.
TEST_F(KernelTest, Test2UnderflowingWeightsGiveTheCentreSamplesInChannelOrder) {
  for (const char* kernel : kTest2Kernels) {
    for (int offset : {0, 1}) {
      const KernelCase c{kernel, {Kind::Noise, 5}, 2, 1.0e4f, static_cast<float>(offset)};
      const std::vector<reference::Frame> frames = FrameSet(c);
      const reference::Frame& centre = frames[frames.size() / 2];
      reference::KernelOutput output = Run(ShippedKernels(), c, frames);
      for (int y = 0; y < output.Height; ++y) {
        for (int x = 0; x < output.Width; ++x) {
          for (int k = 0; k < 4 && 4 * x + offset + k < centre.Width; ++k) {
            ASSERT_EQ(output.At(x, y, k), centre.At(4 * x + offset + k, y, 0))
                << Describe(c) << " texel " << x << "," << y << " channel " << k;
          }
        }
      }
    }
  }
}

// With `H2` = 0 output sample 0 of texel (0, 0), r = 1, is the plain mean of columns -1..1
// and rows -1..1 of every frame: stage 0 reads column 0 and row 0 again, the wrapping
// stages read the last column (3W - 1) and the last row.
TEST_F(KernelTest, Test2AtTheCornerStageZeroClampsAndTheOtherStagesWrap) {
  for (const char* kernel : {"PS2T0", "PS2T1"}) {
    const KernelCase c{kernel, {Kind::Constant, 0}, 1, 0.0f};
    std::vector<reference::Frame> frames = FrameSet(c);
    const int last = frames[0].Width - 1;
    const int bottom = frames[0].Height - 1;
    double sum = 0.0;
    for (std::size_t stage = 0; stage < frames.size(); ++stage) {
      reference::Frame& frame = frames[stage];
      for (int y = 0; y < frame.Height; ++y) {
        for (int x = 0; x < frame.Width; ++x) {
          frame.Samples[y * frame.Width + x] =
              static_cast<std::uint16_t>(1000 * stage + 37 * y + x);
        }
      }
      const int left = stage == 0 ? 0 : last;
      const int above = stage == 0 ? 0 : bottom;
      for (int y : {above, 0, 1}) {
        for (int x : {left, 0, 1}) {
          sum += frame.At(x, y, 0);
        }
      }
    }
    reference::KernelOutput output = Run(ShippedKernels(), c, frames);
    ASSERT_FALSE(output.Samples.empty());
    EXPECT_NEAR(output.At(0, 0, 0), sum / (9.0 * frames.size()), 0.5 + 1e-3) << Describe(c);
  }
}

}  // namespace
