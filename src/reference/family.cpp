#include "reference/family.h"

#include "host/run_geometry.h"

namespace reference {

namespace {

// Families are numbered as the catalogue's rows.
const TTestInfo& CatalogueRow(Family family) {
  return TestInfos[static_cast<size_t>(family)];
}

int SamplesPerTexel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_L16:
      return 1;
    case D3DFMT_G16R16:
      return 2;
    default:
      return 4;
  }
}

}  // namespace

FamilyLayout LayoutFor(Family family, int frameWidth, int frameHeight) {
  const TTestInfo& test = CatalogueRow(family);
  const TTextureSize input = InputSize(test, frameWidth, frameHeight);
  const TTextureSize output = OutputSize(test, frameWidth, frameHeight);
  return {SamplesPerTexel(test.InputFormat), input.Width, input.Height, output.Width,
          output.Height};
}

bool UsesDeltaRegisters(Family family) {
  return CatalogueRow(family).Mode == 1;
}

}  // namespace reference
