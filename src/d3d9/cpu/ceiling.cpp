// SPDX-License-Identifier: Apache-2.0
// Compiled once per SIMD target (Highway's foreach_target), with GCC's instruction
// scheduling (CMakeLists.txt); CeilingLoop dispatches to the best target the processor
// supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "d3d9/cpu/ceiling.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "d3d9/cpu/ceiling.h"
// Again for every target, as foreach_target includes this file once for each.
#include "d3d9/cpu/candidate-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cpu_simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Keeps the compiler from treating `v` as unchanged between iterations, at no cost.
HWY_INLINE void Opaque(VF& v) {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
  asm volatile("" : "+v"(v.raw));
#else
  (void)v;
#endif
}

// One candidate's whole arithmetic, its values in registers.
HWY_INLINE void Accumulate(DF d, const Patch& r, const Weights& w, VF c00, VF c01, VF c02, VF c10,
                           VF c11, VF c12, VF c20, VF c21, VF c22, Sums& sums) {
  AddWeighted(Exp2(d, Exponent(r, w, c00, c01, c02, c10, c11, c12, c20, c21, c22)), c11, sums);
}

float CeilingLoopAny(std::int64_t iterations) {
  const DF d;
  const VF step = hn::Set(d, 1.0f / 65535.0f);
  const VF base = hn::Mul(hn::Iota(d, 0.0f), step);
  const VF next = hn::Add(base, step);
  const Patch r{base, next, base, next, base, next, base, next, base};
  VF c0 = base, c1 = base, c2 = next, c3 = base, c4 = next, c5 = next, c6 = next, c7 = base,
     c8 = base;
  const Weights w = WeightsFor(d, 1.0f);
  Sums sums{hn::Zero(d), hn::Zero(d)};
  auto fresh = [&] {
    Opaque(c0);
    Opaque(c1);
    Opaque(c2);
    Opaque(c3);
    Opaque(c4);
    Opaque(c5);
    Opaque(c6);
    Opaque(c7);
    Opaque(c8);
  };
  // Three candidates at a time, of the same registers in three orders: their chains of
  // dependent steps are independent, as a window's candidates are, and the processor
  // overlaps them. One at a time, a candidate's chain binds it, a fifth below the limit.
  std::int64_t i = 0;
  for (; i + 3 <= iterations; i += 3) {
    fresh();
    Accumulate(d, r, w, c0, c1, c2, c3, c4, c5, c6, c7, c8, sums);
    Accumulate(d, r, w, c8, c7, c6, c5, c4, c3, c2, c1, c0, sums);
    Accumulate(d, r, w, c4, c5, c6, c7, c8, c0, c1, c2, c3, sums);
  }
  for (; i < iterations; ++i) {
    fresh();
    Accumulate(d, r, w, c0, c1, c2, c3, c4, c5, c6, c7, c8, sums);
  }
  return hn::GetLane(hn::SumOfLanes(d, hn::Add(sums.Weight, sums.Weighted)));
}

}  // namespace HWY_NAMESPACE
}  // namespace cpu_simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cpu_simd {

HWY_EXPORT(CeilingLoopAny);

float CeilingLoop(std::int64_t iterations) {
  return HWY_DYNAMIC_DISPATCH(CeilingLoopAny)(iterations);
}

}  // namespace cpu_simd
#endif
