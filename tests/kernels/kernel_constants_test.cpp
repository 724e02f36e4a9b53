#include <gtest/gtest.h>

#include "app/kernel_tool/kernel_constants.h"

namespace {

TEST(KernelConstants, ModeZeroRegisters) {
  KernelConstants k = MakeKernelConstants(reference::Family::Test2, 96, 8, {3, 0.5f, 1.0f});
  EXPECT_EQ(k.FloatRegisters, 4);
  EXPECT_EQ(k.IntegerRegisters, 1);
  EXPECT_EQ(k.Float[0], 1.0f / 96.0f);  // c0 `inverseSize`
  EXPECT_EQ(k.Float[1], 1.0f / 8.0f);
  EXPECT_EQ(k.Float[4], 3.0f);   // c1 `spaceRadius`
  EXPECT_EQ(k.Float[8], 0.5f);   // c2 `H2`
  EXPECT_EQ(k.Float[12], 1.0f);  // c3 `offset`
  EXPECT_EQ(k.Integer[0], 7);    // i0 `range`
}

TEST(KernelConstants, Test4RegistersHoldTheDeltaTable) {
  KernelConstants k = MakeKernelConstants(reference::Family::Test4, 48, 6, {3, 0.5f, 1.0f});
  EXPECT_EQ(k.FloatRegisters, 16);
  EXPECT_EQ(k.IntegerRegisters, 2);
  // `delta` entry 3 (j + 1) + (k + 1) is (k / width, j / height), j = -1..2, k = -1..1.
  for (int j = -1; j <= 2; ++j) {
    for (int column = -1; column <= 1; ++column) {
      const int entry = 3 * (j + 1) + (column + 1);
      EXPECT_EQ(k.Float[4 * entry], static_cast<float>(column) / 48.0f) << entry;
      EXPECT_EQ(k.Float[4 * entry + 1], static_cast<float>(j) / 6.0f) << entry;
    }
  }
  EXPECT_EQ(k.Float[48], 1.0f / 48.0f);  // c12 `inverseSize`
  EXPECT_EQ(k.Float[49], 1.0f / 6.0f);
  EXPECT_EQ(k.Float[52], 1.0f);  // c13 `spaceRadius`: (r div 2, r)
  EXPECT_EQ(k.Float[53], 3.0f);
  EXPECT_EQ(k.Float[56], 0.5f);  // c14 `H2`
  EXPECT_EQ(k.Float[60], 1.0f);  // c15 `offset`
  EXPECT_EQ(k.Integer[0], 7);    // i0 `range`
  EXPECT_EQ(k.Integer[4], 3);    // i1 `range2`
}

}  // namespace
