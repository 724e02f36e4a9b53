// SPDX-License-Identifier: Apache-2.0
// Each family's textures, from its catalogue row.
#include "reference/family.h"

#include "d3d9/texel_formats.h"

namespace reference {

FamilyLayout LayoutFor(TKernelFamily family, int frameWidth, int frameHeight) {
  const TTestInfo& row = CatalogueRow(family);
  const auto channels = static_cast<int>(KnownSamplesPerTexel(row.InputFormat));
  const int rowSamples = 3 * frameWidth;
  FamilyLayout layout{channels, (rowSamples + channels - 1) / channels, frameHeight, 0, 0};
  // Every output texel holds four samples. Layout 0: four of one row, a row of 3W samples
  // taking 3 texels for each 4 pixels begun. Layout 2: a 2 x 2 block of samples of two
  // lines, 3 texels for each 2 pixels begun, one output row for each 2 lines begun.
  if (row.OutputLayout == 2) {
    layout.OutputWidth = (frameWidth + 1) / 2 * 3;
    layout.OutputHeight = (frameHeight + 1) / 2;
  } else {
    layout.OutputWidth = (frameWidth + 3) / 4 * 3;
    layout.OutputHeight = frameHeight;
  }
  return layout;
}

bool UsesDeltaRegisters(TKernelFamily family) {
  return CatalogueRow(family).Mode == 1;
}

}  // namespace reference
