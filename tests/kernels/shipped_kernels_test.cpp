// SPDX-License-Identifier: Apache-2.0
// Every shipped kernel on both kinds of device against the reference model, also at a table
// of sampling offsets with the texel edges named, then what each family must show beyond
// that: channels and planes kept apart, the centre samples in channel order, the address
// modes at the corner, Test4's walk of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <hwy/targets.h>

#include "app/kernel_tool/kernel_run.h"
#include "catalogue/kernel_names.h"
#include "d3d9/cpu/simd.h"
#include "kernel_test_support.h"
#include "kernels/shipped_kernels.h"
#include "sweep_plan.h"

namespace {

using Kind = FramePattern::Kind;

struct ShippedKernel {
  std::string_view Name;
  KernelIdentity Identity;
  std::vector<int> Radii;  // the sweep's spatial radii that it serves
};

// The program's kernels in table order, or those of one family.
std::vector<ShippedKernel> Kernels(std::optional<TKernelFamily> family = std::nullopt) {
  std::vector<ShippedKernel> kernels;
  for (const KernelResource& entry : ShippedKernels().Entries()) {
    const std::optional<KernelIdentity> identity = ParseKernelName(entry.Name);
    EXPECT_TRUE(identity) << entry.Name << " is not a name the catalogue gives";
    if (!identity || (family && identity->Family != *family)) {
      continue;
    }
    ShippedKernel kernel{entry.Name, *identity, {}};
    for (int r = kMinRadius; r <= kMaxRadius; ++r) {
      if (ServesSpatialRadius(*identity, r)) {
        kernel.Radii.push_back(r);
      }
    }
    kernels.push_back(kernel);
  }
  return kernels;
}

// Test2, whose sample stream the Test4 cases below are compared with, meets noise, smooth
// data and an impulse at every `H2` (0, small enough for weights between 0 and 1 on noise,
// 1) and `offset` 0 and 1 on 8 x 6 and 7 x 5 pixel frames: every window reaches past the
// borders, and at width 7 the last output texel's samples lie past the row end. The other
// families take the turning PatternCases.
std::vector<KernelCase> MatchCases(const ShippedKernel& kernel, int r, int turn) {
  if (kernel.Identity.Family != TKernelFamily::Test2) {
    return PatternCases(kernel.Name, r, turn);
  }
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
  std::vector<KernelCase> cases;
  for (const Data& d : data) {
    cases.push_back({kernel.Name, d.Frames, r, d.H2, d.Offset, d.Width, d.Height});
  }
  return cases;
}

TEST_P(KernelTest, EveryShippedKernelMatchesTheReferenceModel) {
  std::map<TKernelFamily, int> turns;
  for (const ShippedKernel& kernel : Kernels()) {
    ASSERT_FALSE(kernel.Radii.empty()) << kernel.Name;
    for (int r : kernel.Radii) {
      for (const KernelCase& c : MatchCases(kernel, r, turns[kernel.Identity.Family]++)) {
        ExpectMatchesReference(c);
      }
    }
  }
}

// "0.7499", as the kernel tool's --offset takes it.
std::string OffsetText(float offset) {
  std::ostringstream text;
  text << offset;
  return text.str();
}

// Every shipped kernel at each sampling offset of a table: whole and quarter texels, edges on
// both sides of 0 and a hair from one, and irregular offsets. Away from the texel edges
// every output is within one step of the reference model on every device. At them
// (SamplesAtTexelEdges) a Vulkan implementation may take either texel, so the test runs
// every case, with validation, and then skips, saying why and how many cases the
// implementation's choice put beyond one step; the CPU device takes the texel the model
// takes and is held to it.
class SamplingOffsetTest : public KernelRunTest,
                           public ::testing::WithParamInterface<std::tuple<KernelDevice, float>> {
 protected:
  KernelDevice DeviceKind() const override { return std::get<0>(GetParam()); }
};

TEST_P(SamplingOffsetTest, EveryShippedKernelMatchesTheReferenceModel) {
  const float offset = std::get<1>(GetParam());
  const bool implementationsChoice =
      DeviceKind() == KernelDevice::Vulkan && SamplesAtTexelEdges(offset);
  int cases = 0;
  int beyond = 0;
  ReferenceDifference largest;
  std::string largestCase;
  int turn = 0;
  for (const ShippedKernel& kernel : Kernels()) {
    for (int r : kernel.Radii) {
      for (KernelCase c : PatternCases(kernel.Name, r, turn++)) {
        c.Offset = offset;
        const std::optional<ReferenceDifference> difference = CompareWithReference(c);
        if (!difference) {
          continue;
        }
        ++cases;
        if (!implementationsChoice) {
          EXPECT_LE(difference->Steps, reference::kToleranceSteps)
              << Describe(c) << ": " << difference->Where;
        } else if (difference->Steps > reference::kToleranceSteps) {
          ++beyond;
          if (difference->Steps > largest.Steps) {
            largest = *difference;
            largestCase = Describe(c);
          }
        }
      }
    }
  }
  if (implementationsChoice) {
    RecordProperty("cases_beyond_one_step", beyond);
    GTEST_SKIP() << "offset " << OffsetText(offset)
                 << " puts every sample within 1/16 texel of the edge between two texels, where "
                    "Vulkan lets the implementation take either texel: not held to the reference "
                    "model. "
                 << beyond << " of " << cases << " cases lie beyond one step"
                 << (beyond > 0 ? ", the most " + largestCase + ": " + largest.Where : "");
  }
}

const float kSamplingOffsets[] = {0.0f,    0.25f, 0.5f,  0.75f, 1.0f, 1.75f, -0.25f,
                                  0.7499f, 0.1f,  0.37f, 0.62f, 0.9f, 1.3f,  -0.6f};

// "Vulkan_offset_0_75", "Cpu_offset_minus_0_6".
std::string SamplingOffsetName(
    const ::testing::TestParamInfo<std::tuple<KernelDevice, float>>& info) {
  std::string offset = OffsetText(std::abs(std::get<1>(info.param)));
  std::replace(offset.begin(), offset.end(), '.', '_');
  return std::string(std::get<0>(info.param) == KernelDevice::Vulkan ? "Vulkan" : "Cpu") +
         "_offset_" + (std::get<1>(info.param) < 0 ? "minus_" : "") + offset;
}

INSTANTIATE_TEST_SUITE_P(Offsets, SamplingOffsetTest,
                         ::testing::Combine(::testing::Values(KernelDevice::Vulkan,
                                                              KernelDevice::Cpu),
                                            ::testing::ValuesIn(kSamplingOffsets)),
                         SamplingOffsetName);

// The CPU device's arithmetic is compiled for every SIMD target and runs on the best one
// the processor has; how it holds a window depends on the target's registers. Each target
// this processor can run gives every kernel's results too, so that a machine of another
// kind meets no untried path. (The Vulkan device has no such targets.)
TEST_P(KernelTest, EverySimdTargetOfTheCpuDeviceMatchesTheReferenceModel) {
  if (GetParam() != KernelDevice::Cpu) {
    GTEST_SKIP() << "the CPU device's targets";
  }
  struct BestTargetAfterwards {
    ~BestTargetAfterwards() { hwy::SetSupportedTargetsForTest(0); }
  } restore;
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    SCOPED_TRACE(cpu_simd::TargetName());
    int turn = 0;
    for (const ShippedKernel& kernel : Kernels()) {
      for (int r : kernel.Radii) {
        for (const KernelCase& c : PatternCases(kernel.Name, r, turn++)) {
          ExpectMatchesReference(c);
        }
      }
    }
  }
}

// A noisy red plane with weights between 0 and 1, once beside constant green, blue and
// alpha and once beside noise in them: green, blue and alpha come out as their constants,
// and red comes out the same both times, bit for bit.
TEST_P(KernelTest, Test1ChannelsStayIndependent) {
  const std::uint16_t constants[] = {0, 21000, 65535};  // green, blue, alpha
  for (const ShippedKernel& kernel : Kernels(TKernelFamily::Test1)) {
    const KernelCase c{kernel.Name, {Kind::Noise, 9}, 2, 1.0e-6f, 0.0f, 7, 5};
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

TEST_P(KernelTest, Test2ConstantFramesGiveTheConstant) {
  for (const ShippedKernel& kernel : Kernels(TKernelFamily::Test2)) {
    const KernelCase c{kernel.Name, {Kind::Constant, 51234}, 3};
    reference::KernelOutput output = Run(ShippedKernels(), c, FrameSet(c));
    for (std::uint16_t stored : output.Samples) {
      ASSERT_EQ(stored, 51234) << Describe(c);
    }
  }
}

// With every weight but the self-candidate's underflowing, output texel (X, Y) holds
// samples 4X + `offset` .. 4X + `offset` + 3 of row Y of the centre frame, red to alpha.
TEST_P(KernelTest, Test2UnderflowingWeightsGiveTheCentreSamplesInChannelOrder) {
  for (const ShippedKernel& kernel : Kernels(TKernelFamily::Test2)) {
    for (int offset : {0, 1}) {
      const KernelCase c{kernel.Name, {Kind::Noise, 5}, 2, 1.0e4f, static_cast<float>(offset)};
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
TEST_P(KernelTest, Test2AtTheCornerStageZeroClampsAndTheOtherStagesWrap) {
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

// Frames whose x components are all a and y components all b: every patch distance is 0
// within a plane, so output texels are (a, b, a, b) exactly unless the planes mix.
TEST_P(KernelTest, Test3PlanesNeverMix) {
  const std::uint16_t a = 12000;
  const std::uint16_t b = 53000;
  for (const ShippedKernel& kernel : Kernels(TKernelFamily::Test3)) {
    const KernelCase c{kernel.Name, {Kind::Constant, 0}, 2, 1.0f, 0.0f, 7, 5};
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

// The same sample stream as Test2's L16 frames and as Test4's G16R16 frames (8 x 6
// pixels, 24 samples a row). Where no patch of a sample's window reaches past the left
// or right border both give the same value; near those borders they differ, because
// stage 0 clamps whole texels of two samples for Test4 and single samples for Test2.
TEST_P(KernelTest, Test4EqualsTest2ExceptAtTheLeftAndRightBorders) {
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
TEST_P(KernelTest, Test4WalksVisitExactlyTheCentredWindow) {
  for (const ShippedKernel& kernel : Kernels(TKernelFamily::Test4)) {
    const int r = kernel.Radii.front();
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
