// SPDX-License-Identifier: Apache-2.0
// The native form of each kernel family, which the CPU device runs: how the family lays
// samples out in its frames and reads its window and shift from the constant registers.
// One template per register layout, by family, temporal radius t and, for Test4, the
// parity of r; the filter's arithmetic is the device's, shared by all. The kernel table
// (kernel_table.cmake) names one form per kernel resource, as the test catalogue gives it.
#pragma once

#include "catalogue/test_catalogue.h"
#include "d3d9/cpu/native_kernel.h"

namespace native {

// Tests 1 to 3: `spaceRadius` c1, `H2` c2, `offset` c3 and `range` i0, in whole texels of
// each channel's plane.
NativeGeometry PlaneGeometry(const ShaderConstants& registers);

// Test4: `spaceRadius` c13, `H2` c14, `offset` c15, `range` i0 and `range2` i1. A window
// line starts at texel column X' - `spaceRadius`.x: at its x component for even r, at
// the y component of the texel before it for odd r.
template <bool kOddRadius>
NativeGeometry Test4Geometry(const ShaderConstants& registers);

// Tests 1 to 3 (register layout 0): each channel of the family's frame format is a plane
// of its own. Test1 visits every frame at one window position before the window moves on.
template <TKernelFamily kFamily, int T>
inline constexpr D3DNATIVEPIXELSHADER kPlaneForm{FamilyFrameFormat(kFamily),
                                                 2 * T + 1,
                                                 kFamily == TKernelFamily::Test1,
                                                 false,
                                                 1,
                                                 &PlaneGeometry};

// Test4 (register layout 1): a frame line is one stream of samples; an output row weaves
// two lines.
template <TKernelFamily kFamily, int T, bool kOddRadius>
inline constexpr D3DNATIVEPIXELSHADER kSampleStreamForm{
    FamilyFrameFormat(kFamily), 2 * T + 1, false, true, 2, &Test4Geometry<kOddRadius>};

}  // namespace native
