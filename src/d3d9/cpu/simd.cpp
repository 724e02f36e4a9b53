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
// Again for every target, as foreach_target includes this file once for each.
#include "d3d9/cpu/candidate-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cpu_simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The candidate whose patch centre is at `c1`, its patch's rows `pitch` floats apart.
// Each candidate loads its nine values, though its neighbours share six of them: held in
// registers for the next candidate, the shared columns crowd out the patch, the weights
// and the exponential's constants, and the spills cost more than the loads, which find
// the lines in the first-level cache.
HWY_INLINE VF CandidateExponent(DF d, const Patch& r, const Weights& w, const float* c1,
                                std::ptrdiff_t pitch, std::ptrdiff_t s) {
  const float* c0 = c1 - pitch;
  const float* c2 = c1 + pitch;
  return Exponent(r, w, hn::LoadU(d, c0 - s), hn::LoadU(d, c0), hn::LoadU(d, c0 + s),
                  hn::LoadU(d, c1 - s), hn::LoadU(d, c1), hn::LoadU(d, c1 + s),
                  hn::LoadU(d, c2 - s), hn::LoadU(d, c2), hn::LoadU(d, c2 + s));
}

// Adds a window's candidates to the sums in the order they are given. A candidate's
// arithmetic is one long chain of dependent steps, so each turn takes three candidates at
// three steps: the exponent of the newest, the weight of the one before, the sums of the
// one before that. The processor then has independent chains at hand: passes 7 to 16%
// faster than one candidate after the other.
class CandidatePipeline {
 public:
  HWY_INLINE CandidatePipeline(DF d, const Patch& r, const Weights& w, std::ptrdiff_t pitch,
                               std::ptrdiff_t s, const float* first)
      : d_(d),
        r_(r),
        w_(w),
        pitch_(pitch),
        s_(s),
        exponent_(Exponent(first)),
        exponentCentre_(first),
        weight_(hn::Zero(d)),
        weightCentre_(first),
        sums_{hn::Zero(d), hn::Zero(d)} {}

  // Takes the candidate after those taken so far (the first one is the constructor's).
  HWY_INLINE void Take(const float* c1) {
    const VF exponent = Exponent(c1);
    const VF weight = Exp2(d_, exponent_);
    // A zero weight at the first turn, which leaves the sums exactly as they are.
    AddWeighted(weight_, hn::LoadU(d_, weightCentre_), sums_);
    weight_ = weight;
    weightCentre_ = exponentCentre_;
    exponent_ = exponent;
    exponentCentre_ = c1;
  }

  HWY_INLINE Sums Finish() {
    AddWeighted(weight_, hn::LoadU(d_, weightCentre_), sums_);
    AddWeighted(Exp2(d_, exponent_), hn::LoadU(d_, exponentCentre_), sums_);
    return sums_;
  }

 private:
  HWY_INLINE VF Exponent(const float* c1) const {
    return CandidateExponent(d_, r_, w_, c1, pitch_, s_);
  }

  DF d_;
  const Patch& r_;
  const Weights& w_;
  std::ptrdiff_t pitch_;
  std::ptrdiff_t s_;
  VF exponent_;  // of the newest candidate, at `exponentCentre_`
  const float* exponentCentre_;
  VF weight_;  // of the one before it
  const float* weightCentre_;
  Sums sums_;
};

template <int kFrames, bool kFrameInnermost>
void FilterSpanFor(const FilterJob& job, int line, int first, int count, float* out) {
  const DF d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  const std::ptrdiff_t s = job.Stride;
  // Copies: the results' stores could otherwise change them, as far as the compiler knows,
  // and every span would read them again from the job.
  const NativeGeometry g = job.Geometry;
  const FrameLines centre = job.Frames[kFrames / 2];
  const Weights w = WeightsFor(d, g.H2);
  // One pitch for every frame: a candidate's rows are one register apart in any frame.
  const std::ptrdiff_t pitch = centre.Pitch;
  // Each frame's window: its first candidate line at the window's first column.
  std::array<const float*, kFrames> windows;
  for (int f = 0; f < kFrames; ++f) {
    windows[f] = job.Frames[f].Line(line + g.FirstLine) + g.FirstColumn * s;
  }
  const float* const reference = centre.Line(line);
  const std::ptrdiff_t columnSpan = g.Columns * s;
  for (int i = 0; i < count; i += lanes) {
    const int x = first + i;
    const float* r0 = reference - pitch + x;
    const float* r1 = reference + x;
    const float* r2 = reference + pitch + x;
    const Patch r{hn::LoadU(d, r0 - s), hn::LoadU(d, r0), hn::LoadU(d, r0 + s),
                  hn::LoadU(d, r1 - s), hn::LoadU(d, r1), hn::LoadU(d, r1 + s),
                  hn::LoadU(d, r2 - s), hn::LoadU(d, r2), hn::LoadU(d, r2 + s)};
    CandidatePipeline candidates(d, r, w, pitch, s, windows[0] + x);
    // The first candidate is the pipeline's already. With one frame the two orders are one.
    if constexpr (kFrameInnermost && kFrames > 1) {
      int firstFrame = 1;
      for (int dy = 0; dy < g.Lines; ++dy) {
        for (int k = 0; k < g.Columns; ++k) {
          const std::ptrdiff_t offset = dy * pitch + x + k * s;
          for (int f = firstFrame; f < kFrames; ++f) {
            candidates.Take(windows[f] + offset);
          }
          firstFrame = 0;
        }
      }
    } else {
      // Pointers that step from line to line and from candidate to candidate: with the
      // window's indices multiplied out at every line, the filter was 2 to 6% slower.
      std::ptrdiff_t skip = s;
      for (int f = 0; f < kFrames; ++f) {
        const float* lineStart = windows[f] + x;
        for (int dy = 0; dy < g.Lines; ++dy, lineStart += pitch) {
          const float* const lineEnd = lineStart + columnSpan;
          for (const float* c1 = lineStart + skip; c1 < lineEnd; c1 += s) {
            candidates.Take(c1);
          }
          skip = 0;
        }
      }
    }
    const Sums sums = candidates.Finish();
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
