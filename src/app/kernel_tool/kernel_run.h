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

// Whether `offset` puts the kernels' sample coordinates exactly on the edges between texels.
// Every coordinate a kernel samples lies n + `offset` + 0.25 texels across, n whole (the
// quarter texel of texelCoord plus whole texels of window and patch offsets, Test4's deltas
// too), and a whole number of rows + 0.25 down; so all of them lie on edges when
// `offset` + 0.25 is whole, and none otherwise. On an edge Vulkan leaves it to the
// implementation which of the two texels nearest sampling takes; the reference model and
// the CPU device take the right-hand one.
bool SamplesOnTexelEdges(float offset);

// "<call> failed with 0x<result>".
std::string Failure(const char* call, HRESULT result);

// Empty on success; otherwise which call failed and its result code.
std::string RunKernel(IDirect3DDevice9& device, const KernelJob& job,
                      reference::KernelOutput& output);
