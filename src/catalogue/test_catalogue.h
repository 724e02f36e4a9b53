// SPDX-License-Identifier: Apache-2.0
// The test catalogue: which kernel family each test runs, in which texture formats and
// output layout. The rows are test_catalogue.def's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "d3d9/d3d9_types.h"

// The kernel families, one per catalogue row, numbered as the rows.
enum class TKernelFamily {
#define TALUVIC_TEST(family, ...) family,
#include "catalogue/test_catalogue.def"
#undef TALUVIC_TEST
};

// The frame format of each family's kernels, as a constant: the native forms compiled into
// the program carry it.
inline constexpr D3DFORMAT kFamilyFrameFormats[] = {
#define TALUVIC_TEST(family, mode, name, prefix, input, ...) D3DFMT_##input,
#include "catalogue/test_catalogue.def"
#undef TALUVIC_TEST
};

constexpr D3DFORMAT FamilyFrameFormat(TKernelFamily family) {
  return kFamilyFrameFormats[static_cast<std::size_t>(family)];
}

// One row of the test catalogue.
struct TTestInfo {
  int32_t Mode;  // 0: register layout of Tests 1 to 3; 1: that of Test4
  std::string Name;
  std::string ShaderPrefix;
  D3DFORMAT InputFormat;   // of the frame textures
  D3DFORMAT OutputFormat;  // of the render target and the read-back texture
  uint8_t OutputLayout;    // rule that gives the render-target size: 0 or 2
  TKernelFamily Family;
  int32_t LargestTemporal;  // the row's kernel resources serve t = 0 .. LargestTemporal
};

extern const std::array<TTestInfo, std::size(kFamilyFrameFormats)> TestInfos;

// The row of the family: row and family share their number.
const TTestInfo& CatalogueRow(TKernelFamily family);

// The catalogue rows a Start runs, in order. Row 0 is never scheduled.
inline constexpr std::array<int32_t, 3> RunOrder = {1, 2, 3};
