#include <gtest/gtest.h>

#include "counting_kernels.h"
#include "kernel_test_support.h"

namespace {

// Each family's fetch schedule: fetches per output texel for r = 1..4 (rows) and
// t = 0..2 (columns); exponentials are 4 (2t + 1) (2r + 1)^2 in every family.
struct Schedule {
  const char* Prefix;
  int Fetches[4][3];
};

const Schedule kSchedules[] = {
    {"PS2T", {{102, 270, 438}, {210, 594, 978}, {366, 1062, 1758}, {570, 1674, 2778}}},
};

TEST_F(KernelTest, CountingBuildMatchesEachFamilysFetchSchedule) {
  for (const Schedule& schedule : kSchedules) {
    for (int t = 0; t <= 2; ++t) {
      const std::string kernel = schedule.Prefix + std::to_string(t);
      for (int r = 1; r <= 4; ++r) {
        const KernelCase c{kernel, {FramePattern::Kind::Noise, 1}, r, 1.0f, 0.0f, 4, 2};
        KernelOutput output = Run(CountingKernels(), c, FrameSet(c));
        const int n = 2 * r + 1;
        for (int texel = 0; texel < output.Width * output.Height; ++texel) {
          const std::uint16_t* counts = &output.Samples[4 * texel];
          ASSERT_EQ(counts[0], schedule.Fetches[r - 1][t]) << Describe(c) << " fetches";
          ASSERT_EQ(counts[1], 4 * (2 * t + 1) * n * n) << Describe(c) << " exponentials";
          ASSERT_EQ(counts[2], 0) << Describe(c);
          ASSERT_EQ(counts[3], 0) << Describe(c);
        }
      }
    }
  }
}

}  // namespace
