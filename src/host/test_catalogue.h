#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "d3d9/d3d9_types.h"

// One row of the test catalogue: which kernel family a test runs and in which
// texture formats and output layout.
struct TTestInfo {
  int32_t Mode;  // 0: register layout of Tests 1 to 3; 1: that of Test4
  std::string Name;
  std::string ShaderPrefix;
  D3DFORMAT InputFormat;   // of the frame textures
  D3DFORMAT OutputFormat;  // of the render target and the read-back texture
  uint8_t OutputLayout;    // rule that gives the render-target size: 0 or 2 (OutputSize)
};

extern const std::array<TTestInfo, 4> TestInfos;

// The catalogue rows a Start runs, in order. Row 0 is never scheduled.
inline constexpr std::array<int32_t, 3> RunOrder = {1, 2, 3};

// The largest temporal radius a row's kernel resources serve: the sweep's, and one more
// for the register layout of Test4, whose t = 3 kernels are carried though never run.
int32_t LargestKernelTemporal(const TTestInfo& test);
