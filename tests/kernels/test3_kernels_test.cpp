#include <gtest/gtest.h>

#include "kernel_test_support.h"
#include "kernels/shipped_kernels.h"

namespace {

const char* const kTest3Kernels[] = {"PS3T0", "PS3T1", "PS3T2"};

TEST_F(KernelTest, Test3KernelsMatchTheReferenceModel) {
  int turn = 0;
  for (const char* kernel : kTest3Kernels) {
    for (int r = 1; r <= 4; ++r) {
      for (const KernelCase& c : PatternCases(kernel, r, turn++)) {
        ExpectMatchesReference(c);
      }
    }
  }
}

// Frames whose x components are all a and y components all b: every patch distance is 0
// within a plane, so output texels are (a, b, a, b) exactly unless the planes mix.
TEST_F(KernelTest, Test3PlanesNeverMix) {
  const std::uint16_t a = 12000;
  const std::uint16_t b = 53000;
  for (const char* kernel : kTest3Kernels) {
    const KernelCase c{kernel, {FramePattern::Kind::Constant, 0}, 2, 1.0f, 0.0f, 7, 5};
    std::vector<reference::Frame> frames = FrameSet(c);
    for (reference::Frame& frame : frames) {
      for (std::size_t i = 0; i < frame.Samples.size(); ++i) {
        frame.Samples[i] = i % 2 == 0 ? a : b;
      }
    }
    reference::KernelOutput output = Run(ShippedKernels(), c, frames);
    ASSERT_FALSE(output.Samples.empty()) << Describe(c);
    for (std::size_t i = 0; i < output.Samples.size(); ++i) {
      ASSERT_EQ(output.Samples[i], i % 2 == 0 ? a : b) << Describe(c) << " output sample " << i;
    }
  }
}

}  // namespace
