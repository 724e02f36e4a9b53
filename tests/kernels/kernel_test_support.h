// SPDX-License-Identifier: Apache-2.0
// Runs kernels on the validated test device and compares them with the reference model.
// Every kernel family's tests build on this: a case names a kernel resource, its frames
// and its constants; the fixture makes the frame set in the family's input layout, runs
// the kernel once and reads the output back.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/kernel_tool/frame_patterns.h"
#include "app/kernel_tool/kernel_run.h"
#include "kernels/resource_table.h"
#include "reference/filter.h"
#include "validation.h"

struct KernelCase {
  std::string_view Kernel;  // resource name; it tells the family and the temporal radius
  FramePattern Frames;
  int SpaceRadius = 1;
  float H2 = 1.0f;
  float Offset = 0.0f;
  int FrameWidth = 8;  // pixels: a frame row of 24 samples
  int FrameHeight = 6;
};

// "PS2T1 r 2 H2 1 offset 0 noise:1 8x6", for failure messages.
std::string Describe(const KernelCase& c);

// Three cases of `kernel` at radius r: noise, smooth data (a ramp) and an impulse. `H2`
// (0, small enough for weights between 0 and 1 on noise, 1), `offset` (0, 1) and the
// frame size (8 x 6; 7 x 5, where windows and output texels reach past the right and
// bottom edges) turn with `turn`: give each kernel and radius of a family the next turn
// and each kernel meets every value over its radii without the full cross product.
std::vector<KernelCase> PatternCases(std::string_view kernel, int r, int turn);

// The largest difference of a kernel's output from the reference model, in steps of the
// 16-bit scale, and where it lies: "texel 3,1 channel 2 stores 812, the reference model
// gives 4031.5".
struct ReferenceDifference {
  double Steps = 0.0;
  std::string Where;
};

// The two kinds of device a kernel runs on: a Vulkan device its SPIR-V, the CPU device
// its native form.
enum class KernelDevice { Vulkan, Cpu };

// Runs kernels on a validated device of one kind; the fixtures below say which.
class KernelRunTest : public ValidatedDeviceTest {
 protected:
  virtual KernelDevice DeviceKind() const = 0;
  UINT Adapter(IDirect3D9& direct3d) override;

  // The case's 2t + 1 frames, in its family's input layout.
  static std::vector<reference::Frame> FrameSet(const KernelCase& c);

  // Runs the case's kernel from `table` once over `frames`; the output is empty when the
  // kernel could not be run, which fails the test.
  reference::KernelOutput Run(const ResourceTable& table, const KernelCase& c,
                              std::span<const reference::Frame> frames);

  // How far the shipped kernel's output over the case's frames lies from the reference
  // model; a kernel that could not be run fails the test and gives no comparison.
  std::optional<ReferenceDifference> CompareWithReference(const KernelCase& c);

  // The shipped kernel over the case's frames: every output within one step of the
  // 16-bit scale of the reference model.
  void ExpectMatchesReference(const KernelCase& c);

 private:
  IDirect3DPixelShader9* Shader(const ResourceTable& table, std::string_view name);

  // Kept for the whole test: a driver builds each program's pipeline once.
  std::map<std::pair<const ResourceTable*, std::string>, ComPtr<IDirect3DPixelShader9>> shaders_;
};

// Every kernel test runs on both kinds of device.
class KernelTest : public KernelRunTest, public ::testing::WithParamInterface<KernelDevice> {
 protected:
  KernelDevice DeviceKind() const override { return GetParam(); }
};

// "Vulkan" or "Cpu", for the names of the tests.
std::string KernelDeviceName(const ::testing::TestParamInfo<KernelDevice>& info);
