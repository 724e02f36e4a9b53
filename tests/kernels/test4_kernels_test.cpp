#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel_test_support.h"
#include "kernels/shipped_kernels.h"

namespace {

using Kind = FramePattern::Kind;

// Each kernel with the spatial radii it serves: even ones with r = 2 and 4, odd ones
// with r = 1 and 3.
struct Test4Kernel {
  const char* Name;
  int Radii[2];
};

const Test4Kernel kTest4Kernels[] = {
    {"PS4EVENT0", {2, 4}}, {"PS4EVENT1", {2, 4}}, {"PS4EVENT2", {2, 4}}, {"PS4EVENT3", {2, 4}},
    {"PS4ODDT0", {1, 3}},  {"PS4ODDT1", {1, 3}},  {"PS4ODDT2", {1, 3}},  {"PS4ODDT3", {1, 3}},
};

TEST_F(KernelTest, Test4KernelsMatchTheReferenceModel) {
  int turn = 0;
  for (const Test4Kernel& kernel : kTest4Kernels) {
    for (int r : kernel.Radii) {
      for (const KernelCase& c : PatternCases(kernel.Name, r, turn++)) {
        ExpectMatchesReference(c);
      }
    }
  }
}

// The same sample stream as Test2's L16 frames and as Test4's G16R16 frames (8 x 6
// pixels, 24 samples a row). Where no patch of a sample's window reaches past the left
// or right border both give the same value; near those borders they differ, because
// stage 0 clamps whole texels of two samples for Test4 and single samples for Test2.
TEST_F(KernelTest, Test4EqualsTest2ExceptAtTheLeftAndRightBorders) {
  struct Pair {
    const char* Test4;
    const char* Test2;
    int SpaceRadius;
  };
  const Pair pairs[] = {
      {"PS4ODDT0", "PS2T0", 1}, {"PS4EVENT1", "PS2T1", 2}, {"PS4ODDT2", "PS2T2", 3}};
  for (const Pair& pair : pairs) {
    const KernelCase test4{pair.Test4, {Kind::Noise, 7}, pair.SpaceRadius, 1.0e-6f};
    const KernelCase test2{pair.Test2, {Kind::Noise, 7}, pair.SpaceRadius, 1.0e-6f};
    const std::vector<reference::Frame> test4Frames = FrameSet(test4);
    const std::vector<reference::Frame> test2Frames = FrameSet(test2);
    ASSERT_EQ(test4Frames[0].Samples, test2Frames[0].Samples);
    reference::KernelOutput test4Output = Run(ShippedKernels(), test4, test4Frames);
    reference::KernelOutput test2Output = Run(ShippedKernels(), test2, test2Frames);
    ASSERT_FALSE(test4Output.Samples.empty() || test2Output.Samples.empty());

    const int r = pair.SpaceRadius;
    const int rowSamples = 4 * test2Output.Width;
    int borderDifferences = 0;
    for (int y = 0; y < test4Output.Height; ++y) {
      for (int x = 0; x < test4Output.Width; ++x) {
        for (int k = 0; k < 4; ++k) {
          const int column = 2 * x + k / 2;
          const int line = 2 * y + k % 2;
          const int difference =
              std::abs(test4Output.At(x, y, k) - test2Output.At(column / 4, line, column % 4));
          if (column - r - 1 < 0 || column + r + 1 >= rowSamples) {
            borderDifferences += difference > 1;
          } else {
            ASSERT_LE(difference, 1)
                << Describe(test4) << ": sample " << column << " of line " << line;
          }
        }
      }
    }
    EXPECT_GT(borderDifferences, 0) << Describe(test4);
  }
}

// With `H2` = 0 every output sample is the plain mean of its window over all frames. An
// impulse (full scale at the middle sample of the middle line of the centre frame) so
// gives 1 / ((2r + 1)^2 (2t + 1)) where it lies within r sample columns and r lines of
// the output sample and 0 elsewhere: a walk that starts or ends one sample off shows.
TEST_F(KernelTest, Test4WalksVisitExactlyTheCentredWindow) {
  for (const Test4Kernel& kernel : kTest4Kernels) {
    const int r = kernel.Radii[0];
    const KernelCase c{kernel.Name, {Kind::Impulse, 0}, r, 0.0f};
    const std::vector<reference::Frame> frames = FrameSet(c);
    const int t = static_cast<int>(frames.size()) / 2;
    const int impulseColumn = frames[t].Width * frames[t].Channels / 2;
    const int impulseLine = frames[t].Height / 2;
    const double inside = 65535.0 / ((2 * r + 1) * (2 * r + 1) * (2 * t + 1));
    reference::KernelOutput output = Run(ShippedKernels(), c, frames);
    ASSERT_FALSE(output.Samples.empty()) << Describe(c);
    for (int y = 0; y < output.Height; ++y) {
      for (int x = 0; x < output.Width; ++x) {
        for (int k = 0; k < 4; ++k) {
          const int column = 2 * x + k / 2;
          const int line = 2 * y + k % 2;
          const bool covered =
              std::abs(column - impulseColumn) <= r && std::abs(line - impulseLine) <= r;
          ASSERT_NEAR(output.At(x, y, k), covered ? inside : 0.0, covered ? 1.0 : 0.0)
              << Describe(c) << ": sample " << column << " of line " << line;
        }
      }
    }
  }
}

}  // namespace
