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

// Whether `offset` puts the kernels' sample coordinates at the edges between texels, where
// Vulkan lets an implementation take the texel on either side. Every coordinate a kernel
// samples lies n + `offset` + 0.25 texels across, n whole (the quarter texel of texelCoord
// plus whole texels of window and patch offsets, Test4's deltas too), and a whole number of
// rows + 0.25 down, so every sample lies as far from an edge as `offset` + 0.25 lies from a
// whole number. An implementation resolves a coordinate only to 2^-subTexelPrecisionBits of
// a texel, and the least Vulkan allows is 4 bits: a sample within 1/16 texel of an edge may
// snap onto it (SwiftShader takes the other texel 1/10000 texel from one). The reference
// model and the CPU device take the texel the exact coordinate lies in, the right-hand one
// on an edge.
bool SamplesAtTexelEdges(float offset);

// "<call> failed with 0x<result>".
std::string Failure(const char* call, HRESULT result);

// Empty on success; otherwise which call failed and its result code.
std::string RunKernel(IDirect3DDevice9& device, const KernelJob& job,
                      reference::KernelOutput& output);
