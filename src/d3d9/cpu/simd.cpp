// SPDX-License-Identifier: Apache-2.0
// Compiled once per SIMD target (Highway's foreach_target); the functions of simd.h
// dispatch to the best target the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "d3d9/cpu/simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <array>
#include <string_view>

#include "d3d9/cpu/simd.h"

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

// One candidate per lane: its patch's rows as (left, centre, right) of rows -1, 0, +1.
// The nine terms are grouped by weight, which changes only rounding.
HWY_INLINE void Accumulate(DF d, const Patch& r, const Weights& w, VF c00, VF c01, VF c02, VF c10,
                           VF c11, VF c12, VF c20, VF c21, VF c22, Sums& sums) {
  VF corner = Square(r.R00, c00);
  corner = AddSquare(corner, r.R02, c02);
  corner = AddSquare(corner, r.R20, c20);
  corner = AddSquare(corner, r.R22, c22);
  VF edge = Square(r.R01, c01);
  edge = AddSquare(edge, r.R10, c10);
  edge = AddSquare(edge, r.R12, c12);
  edge = AddSquare(edge, r.R21, c21);
  const VF terms = hn::MulAdd(corner, w.Corner, hn::MulAdd(edge, w.Edge, Square(r.R11, c11)));
  const VF weight = Exp2(d, hn::Mul(terms, w.Centre));
  sums.Weight = hn::Add(sums.Weight, weight);
  sums.Weighted = hn::MulAdd(weight, c11, sums.Weighted);
}

// The candidate whose patch centre row starts at `c1` (rows `c0` above, `c2` below).
// Each candidate loads its nine values, though its neighbours share six of them: held in
// registers for the next candidate, the shared columns crowd out the patch, the weights
// and the exponential's constants, and the spills cost more than the loads, which find
// the lines in the first-level cache.
HWY_INLINE void AddCandidate(DF d, const Patch& r, const Weights& w, const float* c0,
                             const float* c1, const float* c2, std::ptrdiff_t s, Sums& sums) {
  Accumulate(d, r, w, hn::LoadU(d, c0 - s), hn::LoadU(d, c0), hn::LoadU(d, c0 + s),
             hn::LoadU(d, c1 - s), hn::LoadU(d, c1), hn::LoadU(d, c1 + s), hn::LoadU(d, c2 - s),
             hn::LoadU(d, c2), hn::LoadU(d, c2 + s), sums);
}

Weights WeightsFor(DF d, float h2) {
  // `patchWeights` 0.07, 0.12 and 0.2, and -2^24 * log2(e), the exponent factor.
  return {hn::Set(d, 0.07f / 0.2f), hn::Set(d, 0.12f / 0.2f), hn::Set(d, 0.2f * h2 * -24204406.0f)};
}

template <int kFrames, bool kFrameInnermost>
void FilterSpanFor(const FilterJob& job, int line, int first, int count, float* out) {
  const DF d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  const std::ptrdiff_t s = job.Stride;
  const NativeGeometry& g = job.Geometry;
  const Weights w = WeightsFor(d, g.H2);
  const FrameLines& centre = job.Frames[kFrames / 2];
  const int lastLine = g.FirstLine + g.Lines;
  // One pitch for every frame: the frame-innermost order then needs one register for it,
  // not one per frame, and is a fifth faster with five frames.
  const std::ptrdiff_t pitch = centre.Pitch;
  for (int i = 0; i < count; i += lanes) {
    const int x = first + i;
    const float* r0 = centre.Line(line - 1) + x;
    const float* r1 = centre.Line(line) + x;
    const float* r2 = centre.Line(line + 1) + x;
    const Patch r{hn::LoadU(d, r0 - s), hn::LoadU(d, r0), hn::LoadU(d, r0 + s),
                  hn::LoadU(d, r1 - s), hn::LoadU(d, r1), hn::LoadU(d, r1 + s),
                  hn::LoadU(d, r2 - s), hn::LoadU(d, r2), hn::LoadU(d, r2 + s)};
    Sums sums{hn::Zero(d), hn::Zero(d)};
    const int column = x + g.FirstColumn * job.Stride;
    // With one frame the two orders are one.
    if constexpr (kFrameInnermost && kFrames > 1) {
      for (int dy = g.FirstLine; dy < lastLine; ++dy) {
        // Each frame's candidate centre line at the window's first column.
        std::array<const float*, kFrames> centres;
        for (int f = 0; f < kFrames; ++f) {
          centres[f] = job.Frames[f].Line(line + dy) + column;
        }
        for (int k = 0; k < g.Columns; ++k) {
          // Unrolled (the compiler keeps it a loop otherwise), the frames' candidates
          // overlap one another: a fifth to a third faster with three frames.
#pragma GCC unroll 7
          for (int f = 0; f < kFrames; ++f) {
            const float* c1 = centres[f] + k * s;
            AddCandidate(d, r, w, c1 - pitch, c1, c1 + pitch, s, sums);
          }
        }
      }
    } else {
      for (int f = 0; f < kFrames; ++f) {
        const FrameLines& frame = job.Frames[f];
        for (int dy = g.FirstLine; dy < lastLine; ++dy) {
          const float* c1 = frame.Line(line + dy) + column;
          // Not unrolled: as the instructions are scheduled (CMakeLists.txt), a body of
          // one candidate runs as fast as longer ones, which spill the patch.
          for (int k = 0; k < g.Columns; ++k, c1 += s) {
            AddCandidate(d, r, w, c1 - pitch, c1, c1 + pitch, s, sums);
          }
        }
      }
    }
    // The reciprocal of the weight sum first, then the product, as the kernels do.
    hn::StoreU(hn::Mul(sums.Weighted, hn::Div(hn::Set(d, 1.0f), sums.Weight)), d, out + i);
  }
}

template <bool kFrameInnermost>
void FilterSpanOrdered(const FilterJob& job, int line, int first, int count, float* out) {
  switch (job.FrameCount) {
    case 1:
      return FilterSpanFor<1, kFrameInnermost>(job, line, first, count, out);
    case 3:
      return FilterSpanFor<3, kFrameInnermost>(job, line, first, count, out);
    case 5:
      return FilterSpanFor<5, kFrameInnermost>(job, line, first, count, out);
    default:
      return FilterSpanFor<7, kFrameInnermost>(job, line, first, count, out);
  }
}

void FilterSpanAny(const FilterJob& job, int line, int first, int count, float* out) {
  if (job.FrameInnermost) {
    FilterSpanOrdered<true>(job, line, first, count, out);
  } else {
    FilterSpanOrdered<false>(job, line, first, count, out);
  }
}

void ToFloatAny(const std::uint16_t* samples, std::size_t count, float* out) {
  const DF d;
  const hn::Rebind<std::uint16_t, DF> d16;
  const hn::Rebind<std::int32_t, DF> d32;
  const VF scale = hn::Set(d, 65535.0f);
  [[maybe_unused]] const VF reciprocal = hn::Set(d, 1.0f / 65535.0f);
  const std::size_t lanes = hn::Lanes(d);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    const VF n = hn::ConvertTo(d, hn::PromoteTo(d32, hn::LoadU(d16, samples + i)));
#if HWY_NATIVE_FMA
    // n / 65535 without a division, which would bind the loop: the product, corrected by
    // its remainder (exact in a fused multiply-add), rounds as the quotient does for every
    // 16-bit n.
    const VF product = hn::Mul(n, reciprocal);
    const VF remainder = hn::NegMulAdd(product, scale, n);
    hn::StoreU(hn::MulAdd(remainder, reciprocal, product), d, out + i);
#else
    hn::StoreU(hn::Div(n, scale), d, out + i);
#endif
  }
  for (; i < count; ++i) {
    out[i] = static_cast<float>(samples[i]) / 65535.0f;
  }
}

HWY_INLINE hn::Vec<hn::Rebind<std::uint16_t, DF>> ToUnorm16(DF d, VF value) {
  const hn::Rebind<std::uint16_t, DF> d16;
  return hn::DemoteTo(d16, hn::NearestInt(hn::Mul(value, hn::Set(d, 65535.0f))));
}

std::uint16_t ToUnorm16(float value) {
  const float scaled = value * 65535.0f + 0.5f;
  return static_cast<std::uint16_t>(scaled <= 0.0f ? 0.0f : scaled >= 65535.0f ? 65535.0f : scaled);
}

void StoreSamplesAny(const float* const* lines, int lineCount, int count, std::uint16_t* out) {
  const DF d;
  const hn::Rebind<std::uint16_t, DF> d16;
  const int lanes = static_cast<int>(hn::Lanes(d));
  int j = 0;
  if (lineCount == 1) {
    for (; j + lanes <= count; j += lanes) {
      hn::StoreU(ToUnorm16(d, hn::LoadU(d, lines[0] + j)), d16, out + j);
    }
  } else if (lineCount == 2) {
    for (; j + lanes <= count; j += lanes) {
      hn::StoreInterleaved2(ToUnorm16(d, hn::LoadU(d, lines[0] + j)),
                            ToUnorm16(d, hn::LoadU(d, lines[1] + j)), d16,
                            out + std::ptrdiff_t{2} * j);
    }
  }
  for (; j < count; ++j) {
    for (int b = 0; b < lineCount; ++b) {
      out[lineCount * j + b] = ToUnorm16(lines[b][j]);
    }
  }
}

// Keeps the compiler from treating `v` as unchanged between iterations, at no cost.
HWY_INLINE void Opaque(VF& v) {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
  asm volatile("" : "+v"(v.raw));
#else
  (void)v;
#endif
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

void Exp2Any(const float* exponents, std::size_t count, float* out) {
  const DF d;
  const std::size_t lanes = hn::Lanes(d);
  for (std::size_t i = 0; i + lanes <= count; i += lanes) {
    hn::StoreU(Exp2(d, hn::LoadU(d, exponents + i)), d, out + i);
  }
}

int LanesAny() {
  return static_cast<int>(hn::Lanes(DF()));
}

const char* TargetNameAny() {
  return hwy::TargetName(HWY_TARGET);
}

}  // namespace HWY_NAMESPACE
}  // namespace cpu_simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cpu_simd {

HWY_EXPORT(ToFloatAny);
HWY_EXPORT(FilterSpanAny);
HWY_EXPORT(StoreSamplesAny);
HWY_EXPORT(CeilingLoopAny);
HWY_EXPORT(Exp2Any);
HWY_EXPORT(LanesAny);
HWY_EXPORT(TargetNameAny);

void ToFloat(const std::uint16_t* samples, std::size_t count, float* out) {
  HWY_DYNAMIC_DISPATCH(ToFloatAny)(samples, count, out);
}

void FilterSpan(const FilterJob& job, int line, int first, int count, float* out) {
  HWY_DYNAMIC_DISPATCH(FilterSpanAny)(job, line, first, count, out);
}

void StoreSamples(const float* const* lines, int lineCount, int count, std::uint16_t* out) {
  HWY_DYNAMIC_DISPATCH(StoreSamplesAny)(lines, lineCount, count, out);
}

float CeilingLoop(std::int64_t iterations) {
  return HWY_DYNAMIC_DISPATCH(CeilingLoopAny)(iterations);
}

void Exp2(const float* exponents, std::size_t count, float* out) {
  HWY_DYNAMIC_DISPATCH(Exp2Any)(exponents, count, out);
}

int Lanes() {
  return HWY_DYNAMIC_DISPATCH(LanesAny)();
}

const char* TargetName() {
  const std::string_view name = HWY_DYNAMIC_DISPATCH(TargetNameAny)();
  if (name.starts_with("AVX3")) {
    return "AVX-512";
  }
  return HWY_DYNAMIC_DISPATCH(TargetNameAny)();
}

}  // namespace cpu_simd
#endif
