// The native form of each kernel family, which the CPU device runs: how the family lays
// samples out in its frames and reads its window and shift from the constant registers.
// One template per family, by temporal radius t and, for Test4, the parity of r; the
// filter's arithmetic is the device's, shared by all. native/forms.cpp names one form
// per kernel resource.
#pragma once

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

// Test1: the four channels of A16B16G16R16 texels are four planes; every frame is
// visited at one window position before the window moves on.
template <int T>
inline constexpr D3DNATIVEPIXELSHADER kTest1{D3DFMT_A16B16G16R16, 2 * T + 1, true, false, 1,
                                             &PlaneGeometry};
// Test2: L16 texels, one plane.
template <int T>
inline constexpr D3DNATIVEPIXELSHADER kTest2{D3DFMT_L16, 2 * T + 1, false,
                                             false,      1,         &PlaneGeometry};
// Test3: the two channels of G16R16 texels are two planes.
template <int T>
inline constexpr D3DNATIVEPIXELSHADER kTest3{D3DFMT_G16R16, 2 * T + 1, false,
                                             false,         1,         &PlaneGeometry};
// Test4: a G16R16 line is one stream of samples; an output row weaves two lines.
template <int T, bool kOddRadius>
inline constexpr D3DNATIVEPIXELSHADER kTest4{D3DFMT_G16R16, 2 * T + 1, false,
                                             true,          2,         &Test4Geometry<kOddRadius>};

}  // namespace native
