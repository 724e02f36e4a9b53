// SPDX-License-Identifier: Apache-2.0
// What a kernel's native form tells the CPU device: how its family lays the samples of a
// frame out, how it reads its window and shift from the constant registers, and in which
// order it visits candidates. The filter's arithmetic is the device's own, one SIMD
// implementation that every kernel shares (simd.cpp).
#pragma once

#include <cstdint>

#include "d3d9/device_state.h"

// What a kernel reads from its registers, in the units of its sample planes.
struct NativeGeometry {
  // Window offsets of one output sample: columns (samples of its plane) and lines.
  int FirstColumn;
  int Columns;
  int FirstLine;
  int Lines;
  int Shift;  // input texels added to the output texel's column (from `offset`)
  float H2;
};

struct D3DNATIVEPIXELSHADER {
  D3DFORMAT FrameFormat;  // of every frame
  int Frames;             // sampler stages 0 to 2t; the centre frame is stage t
  // Test1 visits every frame at one window position before the window moves on; the
  // other families visit the whole window of one frame before the next frame.
  bool FrameInnermost;
  // Test4 reads a row as one stream of samples, the neighbour of a sample being the next
  // in memory; the other families keep each channel a plane of its own, the neighbour
  // being the same channel of the next texel.
  bool SampleColumns;
  // Frame lines in one output row: Test4 weaves lines 2Y and 2Y + 1 sample by sample.
  int LinesPerRow;
  NativeGeometry (*Geometry)(const ShaderConstants& registers);
  // Only in the wrong kernels of the tests of the host's output check: changes the result
  // stored at texel (x, y) of a width x height target.
  void (*Spoil)(int x, int y, int width, int height, std::uint16_t* texel) = nullptr;
};
