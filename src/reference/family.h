// The four kernel families and the texture sizes each uses for a frame of W x H pixels,
// as the test catalogue gives them.
#pragma once

namespace reference {

// In the order of the catalogue's rows.
enum class Family { Test1, Test2, Test3, Test4 };

struct FamilyLayout {
  int Channels;  // samples per input texel: 4 (A16B16G16R16), 1 (L16) or 2 (G16R16)
  int InputWidth;
  int InputHeight;
  int OutputWidth;  // output texels are A16B16G16R16
  int OutputHeight;
};

// A frame row holds 3W samples, packed `Channels` to a texel.
FamilyLayout LayoutFor(Family family, int frameWidth, int frameHeight);

// Whether the family's constants use the Test4 register layout (`delta`, `range2`).
bool UsesDeltaRegisters(Family family);

}  // namespace reference
