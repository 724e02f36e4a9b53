// SPDX-License-Identifier: Apache-2.0
// The texture sizes each kernel family uses for a frame of W x H pixels, stated from the
// catalogue's formats and output layouts.
#pragma once

#include "catalogue/test_catalogue.h"

namespace reference {

struct FamilyLayout {
  int Channels;  // samples per input texel: 4 (A16B16G16R16), 1 (L16) or 2 (G16R16)
  int InputWidth;
  int InputHeight;
  int OutputWidth;  // output texels are A16B16G16R16
  int OutputHeight;
};

// A frame row holds 3W samples, packed `Channels` to a texel.
FamilyLayout LayoutFor(TKernelFamily family, int frameWidth, int frameHeight);

// Whether the family's constants use the Test4 register layout (`delta`, `range2`).
bool UsesDeltaRegisters(TKernelFamily family);

}  // namespace reference
