// SPDX-License-Identifier: Apache-2.0
// The texel formats the layer makes textures of: 16-bit unsigned normalised samples, 1
// (L16), 2 (G16R16) or 4 (A16B16G16R16) to a texel. The devices, the host and the tools
// size texels and rows from here.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "d3d9/d3d9_types.h"

inline constexpr std::array<std::pair<D3DFORMAT, UINT>, 3> kTexelFormats = {{
    {D3DFMT_L16, 1},
    {D3DFMT_G16R16, 2},
    {D3DFMT_A16B16G16R16, 4},
}};

// 0 for a format the layer does not make.
constexpr UINT SamplesPerTexel(D3DFORMAT format) {
  for (const auto& [known, samples] : kTexelFormats) {
    if (known == format) {
      return samples;
    }
  }
  return 0;
}

// A catalogue row's format, which the layer always makes: a programming error otherwise.
inline UINT KnownSamplesPerTexel(D3DFORMAT format) {
  const UINT samples = SamplesPerTexel(format);
  if (samples == 0) {
    throw std::logic_error("a texel format the layer does not make");
  }
  return samples;
}

constexpr UINT BytesPerTexel(D3DFORMAT format) {
  return SamplesPerTexel(format) * sizeof(std::uint16_t);
}

// The format whose texels hold `samples` samples: the inverse of SamplesPerTexel;
// D3DFMT_UNKNOWN for another count.
constexpr D3DFORMAT FormatWithSamples(UINT samples) {
  for (const auto& [format, known] : kTexelFormats) {
    if (known == samples) {
      return format;
    }
  }
  return D3DFMT_UNKNOWN;
}
