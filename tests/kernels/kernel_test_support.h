// SPDX-License-Identifier: Apache-2.0
// Runs kernels on the validated test device and compares them with the reference model.
// Every kernel family's tests build on this: a case names a kernel resource, its frames
// and its constants; the fixture makes the frame set in the family's input layout, runs
// the kernel once and reads the output back.
#pragma once

#include <map>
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

// The two kinds of device a kernel runs on: a Vulkan device its SPIR-V, the CPU device
// its native form.
enum class KernelDevice { Vulkan, Cpu };

// Every kernel test runs on both kinds of device.
class KernelTest : public ValidatedDeviceTest, public ::testing::WithParamInterface<KernelDevice> {
 protected:
  UINT Adapter(IDirect3D9& direct3d) override;

  // The case's 2t + 1 frames, in its family's input layout.
  static std::vector<reference::Frame> FrameSet(const KernelCase& c);

  // Runs the case's kernel from `table` once over `frames`; the output is empty when the
  // kernel could not be run, which fails the test.
  reference::KernelOutput Run(const ResourceTable& table, const KernelCase& c,
                              std::span<const reference::Frame> frames);

  // The shipped kernel over the case's frames: every output within one step of the
  // 16-bit scale of the reference model.
  void ExpectMatchesReference(const KernelCase& c);

 private:
  IDirect3DPixelShader9* Shader(const ResourceTable& table, std::string_view name);

  // Kept for the whole test: a driver builds each program's pipeline once.
  std::map<std::pair<const ResourceTable*, std::string>, ComPtr<IDirect3DPixelShader9>> shaders_;
};

// "Vulkan" or "Cpu", for the names of the tests.
std::string KernelDeviceName(const ::testing::TestParamInfo<KernelDevice>& info);
