// SPDX-License-Identifier: Apache-2.0
// How many 16-bit samples a texel of each frame format holds.
#pragma once

#include <cstdint>

#include "d3d9/d3d9_types.h"

// 1 (L16), 2 (G16R16) or 4 (A16B16G16R16); 0 for a format the catalogue does not use.
int32_t ChannelsOf(D3DFORMAT format);

// The format whose texels hold `channels` samples: the inverse of ChannelsOf.
D3DFORMAT FormatWithChannels(int32_t channels);
