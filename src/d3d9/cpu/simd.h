// SPDX-License-Identifier: Apache-2.0
// The CPU device's arithmetic, compiled for every SIMD target Highway knows and run on
// the best one the processor has: sample conversion, the filter over a span of output
// samples, and the packing of results into 16-bit texels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "d3d9/cpu/native_kernel.h"

namespace cpu_simd {

// The most float lanes a vector has on any target: reads past the last sample of a span
// reach this far.
inline constexpr int kMaxLanes = 64;

// Samples n as n / 65535.
void ToFloat(const std::uint16_t* samples, std::size_t count, float* out);

// Lines of one frame as the filter reads them: Line(y)[p] is stream position p of line y,
// for the lines from FirstLine on that the frame holds.
struct FrameLines {
  const float* First;  // stream position 0 of line FirstLine
  int FirstLine;
  std::ptrdiff_t Pitch;  // floats from one line to the next
  const float* Line(int y) const { return First + (y - FirstLine) * Pitch; }
};

struct FilterJob {
  const FrameLines* Frames;  // stages 0 to 2t, all of one pitch
  int FrameCount;
  bool FrameInnermost;
  int Stride;  // stream positions from a sample to its neighbour in its plane
  NativeGeometry Geometry;
};

// Filters the samples at stream positions first .. first + count - 1 of line `line`,
// writing their results to out[0 .. count - 1]; out must hold kMaxLanes more floats,
// and the frames must reach every position the windows and patches touch.
void FilterSpan(const FilterJob& job, int line, int first, int count, float* out);

// Stores results as 16-bit unorm samples: out[lineCount * j + b] = lines[b][j] for
// j < count, so two lines are woven sample by sample.
void StoreSamples(const float* const* lines, int lineCount, int count, std::uint16_t* out);

// The filter's 2^x for each x <= 0, in whole vectors: count a multiple of kMaxLanes.
void Exp2(const float* exponents, std::size_t count, float* out);
// Lanes of a float vector on the target in use.
int Lanes();

// The SIMD target in use, in the usual words: "AVX-512", "AVX2", "NEON", ...
const char* TargetName();

}  // namespace cpu_simd
