// SPDX-License-Identifier: Apache-2.0
#include "kernel_test_support.h"

#include <sstream>

#include "catalogue/kernel_names.h"
#include "kernels/shipped_kernels.h"
#include "reference/output_comparison.h"

namespace {

// Runs a pixel shader kernel over generated frames on a Direct3D 9 device and measures how far its
// stored texels lie from the reference model. A case's kernel name is parsed for the family and
// temporal radius, which with the frame size fix the textures and the number of frames. The kernel
// and the reference filter then get the same frames, so a difference comes from the filtering and
// not from the input. Problems are recorded as test failures where they arise, and an empty output
// tells the caller that there is nothing to compare.
KernelIdentity NameOf(const KernelCase& c) {
  std::optional<KernelIdentity> name = ParseKernelName(c.Kernel);
  EXPECT_TRUE(name) << c.Kernel << " is not a kernel name";
  // EXPECT_TRUE does not leave the function, so a name that fails to parse still needs a value
  // here.
  return name.value_or(KernelIdentity{});
}

}  // namespace

std::string Describe(const KernelCase& c) {
  // Indexed by the numeric value of the pattern kind, so the order must follow that enum.
  static const char* const kPatterns[] = {"constant:", "ramp", "noise:", "impulse"};
  std::ostringstream text;
  text << c.Kernel << " r " << c.SpaceRadius << " H2 " << c.H2 << " offset " << c.Offset << " "
       << kPatterns[static_cast<int>(c.Frames.What)];
  if (c.Frames.What == FramePattern::Kind::Constant || c.Frames.What == FramePattern::Kind::Noise) {
    text << c.Frames.Value;
  }
  text << " " << c.FrameWidth << "x" << c.FrameHeight;
  return text.str();
}

std::vector<KernelCase> PatternCases(std::string_view kernel, int r, int turn) {
  const FramePattern patterns[] = {{FramePattern::Kind::Noise, static_cast<std::uint32_t>(turn)},
                                   {FramePattern::Kind::Ramp, 0},
                                   {FramePattern::Kind::Impulse, 0}};
  const float h2[] = {0.0f, 1.0e-6f, 1.0f};
  std::vector<KernelCase> cases;
  for (int p = 0; p < 3; ++p) {
    // One counter picks `H2`, offset and size with different periods, so successive turns mix
    // them. Turn 1 gives noise `H2` 1e-6, offset 1, 8x6; ramp `H2` 1, offset 0, 7x5; impulse `H2`
    // 0, offset 1, 7x5. A negative turn would index outside `h2`.
    const int i = turn + p;
    const bool odd = i / 2 % 2 == 1;
    cases.push_back(
        {kernel, patterns[p], r, h2[i % 3], static_cast<float>(i % 2), odd ? 7 : 8, odd ? 5 : 6});
  }
  return cases;
}

std::string KernelDeviceName(const ::testing::TestParamInfo<KernelDevice>& info) {
  return info.param == KernelDevice::Vulkan ? "Vulkan" : "Cpu";
}

INSTANTIATE_TEST_SUITE_P(Devices, KernelTest,
                         ::testing::Values(KernelDevice::Vulkan, KernelDevice::Cpu),
                         KernelDeviceName);

UINT KernelRunTest::Adapter(IDirect3D9& direct3d) {
  return DeviceKind() == KernelDevice::Vulkan ? ChooseTestAdapter(direct3d)
                                              : CpuDeviceAdapter(direct3d);
}

std::vector<reference::Frame> KernelRunTest::FrameSet(const KernelCase& c) {
  const KernelIdentity name = NameOf(c);
  const reference::FamilyLayout layout =
      reference::LayoutFor(name.Family, c.FrameWidth, c.FrameHeight);
  const int count = 2 * name.TemporalRadius + 1;
  std::vector<reference::Frame> frames;
  for (int k = 0; k < count; ++k) {
    frames.push_back(
        MakeFrame(c.Frames, layout.InputWidth, layout.InputHeight, layout.Channels, k, count));
  }
  return frames;
}

IDirect3DPixelShader9* KernelRunTest::Shader(const ResourceTable& table, std::string_view name) {
  // The table is part of the key because two tables can hold different kernels under one name. The
  // cache keeps ownership; callers get a borrowed pointer. An entry still null is tried again on
  // the next call.
  ComPtr<IDirect3DPixelShader9>& shader = shaders_[{&table, std::string(name)}];
  if (!shader) {
    const KernelResource* resource = table.Find(name, kPixelShaderType);
    if (!resource) {
      ADD_FAILURE() << table.MissingMessage(name, kPixelShaderType);
      return nullptr;
    }
    EXPECT_EQ(device->CreatePixelShader({resource->Name, resource->Words, resource->Native},
                                        shader.ReleaseAndGetAddressOf()),
              D3D_OK)
        << name;
  }
  return shader.Get();
}

reference::KernelOutput KernelRunTest::Run(const ResourceTable& table, const KernelCase& c,
                                           std::span<const reference::Frame> frames) {
  reference::KernelOutput output;
  IDirect3DPixelShader9* shader = Shader(table, c.Kernel);
  if (!shader) {
    return output;
  }
  const KernelIdentity name = NameOf(c);
  const reference::FamilyLayout layout =
      reference::LayoutFor(name.Family, c.FrameWidth, c.FrameHeight);
  const KernelJob job{shader,
                      name.Family,
                      frames,
                      {c.SpaceRadius, c.H2, c.Offset},
                      layout.OutputWidth,
                      layout.OutputHeight};
  std::string error = RunKernel(*device, job, output);
  EXPECT_EQ(error, "") << Describe(c);
  return output;
}

std::optional<ReferenceDifference> KernelRunTest::CompareWithReference(const KernelCase& c) {
  const std::vector<reference::Frame> frames = FrameSet(c);
  reference::KernelOutput output = Run(ShippedKernels(), c, frames);
  // Run has already recorded why there is no output, so the caller need not fail again.
  if (output.Samples.empty()) {
    return std::nullopt;
  }
  reference::Output expected = reference::Filter(
      NameOf(c).Family, frames, {c.SpaceRadius, c.H2, c.Offset}, output.Width, output.Height);
  const reference::LargestDifference largest = reference::CompareWithReference(output, expected);
  std::ostringstream where;
  where << "texel " << largest.X << "," << largest.Y << " channel " << largest.Channel << " stores "
        << output.At(largest.X, largest.Y, largest.Channel) << ", the reference model gives "
        << 65535.0 * expected.At(largest.X, largest.Y, largest.Channel);
  return ReferenceDifference{largest.Steps, where.str()};
}

// Checking the largest difference alone bounds every texel and channel.
void KernelRunTest::ExpectMatchesReference(const KernelCase& c) {
  if (const std::optional<ReferenceDifference> largest = CompareWithReference(c)) {
    EXPECT_LE(largest->Steps, reference::kToleranceSteps) << Describe(c) << ": " << largest->Where;
  }
}
