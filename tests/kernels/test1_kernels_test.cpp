#include <gtest/gtest.h>

#include "kernel_test_support.h"
#include "kernels/shipped_kernels.h"

namespace {

const char* const kTest1Kernels[] = {"PS1T0", "PS1T1", "PS1T2"};

TEST_F(KernelTest, Test1KernelsMatchTheReferenceModel) {
  int turn = 0;
  for (const char* kernel : kTest1Kernels) {
    for (int r = 1; r <= 4; ++r) {
      for (const KernelCase& c : PatternCases(kernel, r, turn++)) {
        ExpectMatchesReference(c);
      }
    }
  }
}

// A noisy red plane with weights between 0 and 1, once beside constant green, blue and
// alpha and once beside noise in them: green, blue and alpha come out as their constants,
// and red comes out the same both times, bit for bit.
TEST_F(KernelTest, Test1ChannelsStayIndependent) {
  const std::uint16_t constants[] = {0, 21000, 65535};  // green, blue, alpha
  for (const char* kernel : kTest1Kernels) {
    const KernelCase c{kernel, {FramePattern::Kind::Noise, 9}, 2, 1.0e-6f, 0.0f, 7, 5};
    const std::vector<reference::Frame> noisy = FrameSet(c);
    std::vector<reference::Frame> flat = noisy;
    for (reference::Frame& frame : flat) {
      for (std::size_t texel = 0; texel < frame.Samples.size(); texel += 4) {
        for (int k = 1; k < 4; ++k) {
          frame.Samples[texel + k] = constants[k - 1];
        }
      }
    }
    reference::KernelOutput besideConstants = Run(ShippedKernels(), c, flat);
    reference::KernelOutput besideNoise = Run(ShippedKernels(), c, noisy);
    ASSERT_FALSE(besideConstants.Samples.empty()) << Describe(c);
    ASSERT_FALSE(besideNoise.Samples.empty()) << Describe(c);
    for (std::size_t texel = 0; texel < besideConstants.Samples.size(); texel += 4) {
      ASSERT_EQ(besideConstants.Samples[texel], besideNoise.Samples[texel])
          << Describe(c) << " red of output texel " << texel / 4;
      for (int k = 1; k < 4; ++k) {
        ASSERT_EQ(besideConstants.Samples[texel + k], constants[k - 1])
            << Describe(c) << " channel " << k << " of output texel " << texel / 4;
      }
    }
  }
}

}  // namespace
