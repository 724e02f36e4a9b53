// The constant registers a kernel reads, filled as the host fills them for a run.
#pragma once

#include <array>

#include "reference/family.h"
#include "reference/filter.h"

struct KernelConstants {
  std::array<float, 64> Float{};  // c0 .. c15, four components each
  std::array<int, 8> Integer{};   // i0, i1, four components each
  int FloatRegisters = 0;         // how many of c0.. the family's frame pass sends
  int IntegerRegisters = 0;
};

// Mode 0: c0 `inverseSize`, c1 `spaceRadius`, c2 `H2`, c3 `offset`, i0 `range`.
// Mode 1 (Test4): c0..c11 `delta`, c12 `inverseSize`, c13 `spaceRadius` (r div 2, r),
// c14 `H2`, c15 `offset`, i0 `range`, i1 `range2`. `range` is 2r + 1, `range2` r.
KernelConstants MakeKernelConstants(reference::Family family, int inputWidth, int inputHeight,
                                    const reference::Parameters& parameters);
