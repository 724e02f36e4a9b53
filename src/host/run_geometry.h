// SPDX-License-Identifier: Apache-2.0
// What a run's textures and constants are, from the test, the frame size W x H and the
// radii.
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/test_catalogue.h"

struct TTextureSize {
  int32_t Width;
  int32_t Height;
  bool operator==(const TTextureSize&) const = default;
};

// A frame row of 3W samples packed 1, 2 or 4 to a texel by the input format.
TTextureSize InputSize(const TTestInfo& test, int32_t frameWidth, int32_t frameHeight);
TTextureSize OutputSize(const TTestInfo& test, int32_t frameWidth, int32_t frameHeight);

// The constant registers as the kernel reads them: c0..c15 and i0..i1.
struct TKernelConstants {
  std::array<std::array<float, 4>, 16> F{};
  std::array<std::array<int32_t, 4>, 2> I{};
};

// The host's weight scale `H2` and horizontal shift `offset`.
inline constexpr float kHostH2 = 1.0f;
inline constexpr float kHostOffset = 0.0f;

// Writes the registers of a kernel of `mode` (0: Tests 1 to 3, 1: Test4) over
// frames of `input` texels. Components the kernels do not read keep what they
// held, as the registers of a device would.
void FillConstants(TKernelConstants& constants, int32_t mode, TTextureSize input, int32_t radius,
                   float h2, float offset);

// How many registers a frame pass of `mode` sends: c0..c3 and i0 in mode 0,
// c0..c15, i0 and i1 in mode 1.
struct TRegisterCounts {
  uint32_t Float;
  uint32_t Int;
};
TRegisterCounts ModeRegisters(int32_t mode);
