#pragma once

#include <array>
#include <cstdint>
#include <string>

// One row of the test catalogue: which kernel family a test runs and in which
// texture formats and output layout.
struct TTestInfo {
  int32_t Mode;  // 0: register layout of Tests 1 to 3; 1: that of Test4
  std::string Name;
  std::string ShaderPrefix;
  uint32_t InputFormat;   // Direct3D format code of the frame textures
  uint32_t OutputFormat;  // Direct3D format code of the render target and read-back
  uint8_t OutputLayout;   // rule that gives the render-target size, 0 to 3
};

inline constexpr uint32_t kFormatG16R16 = 34;
inline constexpr uint32_t kFormatA16B16G16R16 = 36;
inline constexpr uint32_t kFormatL16 = 81;

extern const std::array<TTestInfo, 4> TestInfos;

// The catalogue rows a Start runs, in order. Row 0 is never scheduled.
inline constexpr std::array<int32_t, 3> RunOrder = {1, 2, 3};
