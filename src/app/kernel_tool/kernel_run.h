// SPDX-License-Identifier: Apache-2.0
// Runs one kernel once over a frame set on a device, as one frame pass of the host
// does, and reads the output texels back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "reference/family.h"
#include "reference/filter.h"
#include "reference/frame.h"
#include "reference/output_comparison.h"

struct KernelJob {
  IDirect3DPixelShader9* Shader;  // made from the kernel's resource on this device
  TKernelFamily Family;
  std::span<const reference::Frame> Frames;  // stage order; 2t + 1 frames of one size
  reference::Parameters Parameters;
  int OutputWidth;
  int OutputHeight;
};

// "<call> failed with 0x<result>".
std::string Failure(const char* call, HRESULT result);

// Empty on success; otherwise which call failed and its result code.
std::string RunKernel(IDirect3DDevice9& device, const KernelJob& job,
                      reference::KernelOutput& output);
