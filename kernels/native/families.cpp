// SPDX-License-Identifier: Apache-2.0
// How each family's native form reads its window and shift from the constant registers.
#include "kernels/native/families.h"

#include <cmath>

namespace native {
namespace {

// The whole texels a shift of `value` texels selects: the kernels add it to a position a
// quarter texel inside its texel.
int Texels(float value) {
  return static_cast<int>(std::floor(value + 0.25f));
}

}  // namespace

NativeGeometry PlaneGeometry(const ShaderConstants& registers) {
  const int first = Texels(-registers.F[1][0]);
  const int range = registers.I[0][0];
  return {first, range, first, range, Texels(registers.F[3][0]), registers.F[2][0]};
}

template <bool kOddRadius>
NativeGeometry Test4Geometry(const ShaderConstants& registers) {
  const int firstColumn = 2 * Texels(-registers.F[13][0]) - (kOddRadius ? 1 : 0);
  return {firstColumn,       2 * registers.I[1][0] + 1,  Texels(-registers.F[13][1]),
          registers.I[0][0], Texels(registers.F[15][0]), registers.F[14][0]};
}

template NativeGeometry Test4Geometry<false>(const ShaderConstants&);
template NativeGeometry Test4Geometry<true>(const ShaderConstants&);

}  // namespace native
