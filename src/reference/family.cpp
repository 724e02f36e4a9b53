#include "reference/family.h"

namespace reference {

FamilyLayout LayoutFor(Family family, int frameWidth, int frameHeight) {
  const int w = frameWidth;
  const int h = frameHeight;
  switch (family) {
    case Family::Test1:
      return {4, (3 * w + 3) / 4, h, (w + 3) / 4 * 3, h};
    case Family::Test2:
      return {1, 3 * w, h, (w + 3) / 4 * 3, h};
    case Family::Test3:
      return {2, (3 * w + 1) / 2, h, (w + 3) / 4 * 3, h};
    case Family::Test4:
      return {2, (3 * w + 1) / 2, h, (w + 1) / 2 * 3, (h + 1) / 2};
  }
  return {};
}

bool UsesDeltaRegisters(Family family) {
  return family == Family::Test4;
}

}  // namespace reference
