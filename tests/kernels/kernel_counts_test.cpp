// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "catalogue/kernel_names.h"
#include "counting_kernels.h"
#include "kernel_test_support.h"

namespace {

// Each kernel's fetch schedule: fetches per output texel for a spatial radius. Every
// kernel takes 4 (2t + 1) (2r + 1)^2 exponentials.
struct Schedule {
  const char* Kernel;
  int SpaceRadius;
  int Fetches;
};

const Schedule kSchedules[] = {
    {"PS1T0", 1, 90},      {"PS1T0", 2, 234},      {"PS1T0", 3, 450},     {"PS1T0", 4, 738},
    {"PS1T1", 1, 252},     {"PS1T1", 2, 684},      {"PS1T1", 3, 1332},    {"PS1T1", 4, 2196},
    {"PS1T2", 1, 414},     {"PS1T2", 2, 1134},     {"PS1T2", 3, 2214},    {"PS1T2", 4, 3654},
    {"PS2T0", 1, 102},     {"PS2T0", 2, 210},      {"PS2T0", 3, 366},     {"PS2T0", 4, 570},
    {"PS2T1", 1, 270},     {"PS2T1", 2, 594},      {"PS2T1", 3, 1062},    {"PS2T1", 4, 1674},
    {"PS2T2", 1, 438},     {"PS2T2", 2, 978},      {"PS2T2", 3, 1758},    {"PS2T2", 4, 2778},
    {"PS3T0", 1, 120},     {"PS3T0", 2, 312},      {"PS3T0", 3, 600},     {"PS3T0", 4, 984},
    {"PS3T1", 1, 336},     {"PS3T1", 2, 912},      {"PS3T1", 3, 1776},    {"PS3T1", 4, 2928},
    {"PS3T2", 1, 552},     {"PS3T2", 2, 1512},     {"PS3T2", 3, 2952},    {"PS3T2", 4, 4872},
    {"PS4EVENT0", 2, 112}, {"PS4EVENT0", 4, 264},  {"PS4EVENT1", 2, 312}, {"PS4EVENT1", 4, 768},
    {"PS4EVENT2", 2, 512}, {"PS4EVENT2", 4, 1272}, {"PS4EVENT3", 2, 712}, {"PS4EVENT3", 4, 1776},
    {"PS4ODDT0", 1, 48},   {"PS4ODDT0", 3, 152},   {"PS4ODDT1", 1, 120},  {"PS4ODDT1", 3, 432},
    {"PS4ODDT2", 1, 192},  {"PS4ODDT2", 3, 712},   {"PS4ODDT3", 1, 264},  {"PS4ODDT3", 3, 992},
};

// The fetch schedule is the SPIR-V's: a native form on the CPU device fetches nothing per
// output texel. It resolves each frame into float lines once per upload and reads those;
// that it takes exactly (2t + 1)(2r + 1)^2 candidates per sample is what the families'
// `H2` = 0 cases show, each output being the plain mean of its candidate centres.
using CountingKernelTest = KernelTest;

INSTANTIATE_TEST_SUITE_P(Vulkan, CountingKernelTest, ::testing::Values(KernelDevice::Vulkan),
                         KernelDeviceName);

TEST_P(CountingKernelTest, CountingBuildMatchesEachKernelsFetchSchedule) {
  for (const Schedule& schedule : kSchedules) {
    const KernelCase c{
        schedule.Kernel, {FramePattern::Kind::Noise, 1}, schedule.SpaceRadius, 1.0f, 0.0f, 4, 2};
    const int t = ParseKernelName(schedule.Kernel)->TemporalRadius;
    const int n = 2 * schedule.SpaceRadius + 1;
    reference::KernelOutput output = Run(CountingKernels(), c, FrameSet(c));
    ASSERT_FALSE(output.Samples.empty()) << Describe(c);
    for (int texel = 0; texel < output.Width * output.Height; ++texel) {
      const std::uint16_t* counts = &output.Samples[4 * texel];
      ASSERT_EQ(counts[0], schedule.Fetches) << Describe(c) << " fetches";
      ASSERT_EQ(counts[1], 4 * (2 * t + 1) * n * n) << Describe(c) << " exponentials";
      ASSERT_EQ(counts[2], 0) << Describe(c);
      ASSERT_EQ(counts[3], 0) << Describe(c);
    }
  }
}

}  // namespace
