// SPDX-License-Identifier: Apache-2.0
// A candidate's arithmetic, for every SIMD target: included by the files that Highway's
// foreach_target compiles once per target, inside and outside the include guard's toggle.
#if defined(TALUVIC_CPU_CANDIDATE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TALUVIC_CPU_CANDIDATE_INL_H_
#undef TALUVIC_CPU_CANDIDATE_INL_H_
#else
#define TALUVIC_CPU_CANDIDATE_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace cpu_simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using VF = hn::Vec<DF>;

// 2^f on [-0.5, 0.5]: interpolation at the Chebyshev nodes, relative error 2.6e-9, and
// exactly 1 at 0.
HWY_INLINE VF Exp2Fraction(DF d, VF f) {
  VF p = hn::Set(d, 1.546144469646172e-4f);
  p = hn::MulAdd(p, f, hn::Set(d, 1.3400428177419153e-3f));
  p = hn::MulAdd(p, f, hn::Set(d, 9.61805667852609e-3f));
  p = hn::MulAdd(p, f, hn::Set(d, 5.550327226670944e-2f));
  p = hn::MulAdd(p, f, hn::Set(d, 0.24022650922288827f));
  p = hn::MulAdd(p, f, hn::Set(d, 0.6931472067028321f));
  return hn::MulAdd(p, f, hn::Set(d, 1.0f));
}

// Weights below 2^-100 are given as 2^-100: beside the self-candidate's weight of 1 they
// vanish in rounding all the same, and no sum ever meets a denormal, which would cost
// the processor a slow path.
constexpr float kSmallestExponent = -100.0f;

// 2^x for x <= 0, to about one ulp down to kSmallestExponent; exactly 1 at 0.
HWY_INLINE VF Exp2(DF d, VF x) {
  x = hn::Max(x, hn::Set(d, kSmallestExponent));
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
  // AVX-512 rounds and scales by a power of two in one instruction each.
  const VF n{_mm512_roundscale_ps(x.raw, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)};
  return VF{_mm512_scalef_ps(Exp2Fraction(d, hn::Sub(x, n)).raw, n.raw)};
#else
  const hn::RebindToSigned<DF> di;
  // Adding 1.5 * 2^23 rounds to an integer n, held in the low bits of the sum.
  const VF magic = hn::Set(d, 12582912.0f);
  const VF shifted = hn::Add(x, magic);
  const VF n = hn::Sub(shifted, magic);
  // Times 2^n by adding n to the exponent field: shifted left, the sum's bits are n's alone,
  // and the result stays normal, as 2^f >= 2^-0.5 and n >= kSmallestExponent.
  const auto exponent = hn::ShiftLeft<23>(hn::BitCast(di, shifted));
  return hn::BitCast(d, hn::Add(hn::BitCast(di, Exp2Fraction(d, hn::Sub(x, n))), exponent));
#endif
}

// The reference patch of a span of output samples, R[row + 1][column + 1].
struct Patch {
  VF R00, R01, R02, R10, R11, R12, R20, R21, R22;
};

// The weight sum and the weighted sum of each lane.
struct Sums {
  VF Weight;
  VF Weighted;
};

// The patch distance times `H2` times the exponent factor is Centre times (centre term
// + Corner times the corner terms + Edge times the edge terms).
struct Weights {
  VF Corner, Edge, Centre;
};

HWY_INLINE VF Square(VF reference, VF candidate) {
  const VF difference = hn::Sub(reference, candidate);
  return hn::Mul(difference, difference);
}
HWY_INLINE VF AddSquare(VF sum, VF reference, VF candidate) {
  const VF difference = hn::Sub(reference, candidate);
  return hn::MulAdd(difference, difference, sum);
}

// One candidate per lane, its patch's rows as (left, centre, right) of rows -1, 0, +1: the
// exponent of its weight. The nine terms are grouped by weight, which changes only rounding.
HWY_INLINE VF Exponent(const Patch& r, const Weights& w, VF c00, VF c01, VF c02, VF c10, VF c11,
                       VF c12, VF c20, VF c21, VF c22) {
  VF corner = Square(r.R00, c00);
  corner = AddSquare(corner, r.R02, c02);
  corner = AddSquare(corner, r.R20, c20);
  corner = AddSquare(corner, r.R22, c22);
  VF edge = Square(r.R01, c01);
  edge = AddSquare(edge, r.R10, c10);
  edge = AddSquare(edge, r.R12, c12);
  edge = AddSquare(edge, r.R21, c21);
  const VF terms = hn::MulAdd(corner, w.Corner, hn::MulAdd(edge, w.Edge, Square(r.R11, c11)));
  return hn::Mul(terms, w.Centre);
}

HWY_INLINE void AddWeighted(VF weight, VF centre, Sums& sums) {
  sums.Weight = hn::Add(sums.Weight, weight);
  sums.Weighted = hn::MulAdd(weight, centre, sums.Weighted);
}

HWY_INLINE Weights WeightsFor(DF d, float h2) {
  // `patchWeights` 0.07, 0.12 and 0.2, and -2^24 * log2(e), the exponent factor.
  return {hn::Set(d, 0.07f / 0.2f), hn::Set(d, 0.12f / 0.2f), hn::Set(d, 0.2f * h2 * -24204406.0f)};
}

}  // namespace HWY_NAMESPACE
}  // namespace cpu_simd
HWY_AFTER_NAMESPACE();

#endif
