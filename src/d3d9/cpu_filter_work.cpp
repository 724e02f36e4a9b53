// SPDX-License-Identifier: Apache-2.0
#include "d3d9/cpu_filter_work.h"

#include <array>

#include "d3d9/cpu/simd.h"

namespace {

constexpr int kFrames = 3;
constexpr int kWidth = 180;
constexpr int kChannels = 4;
constexpr int kRadius = 2;
constexpr int kSamples = kWidth * kChannels;
// Each channel is a plane of its own, as the filter reads three of the kernel families.
constexpr int kStride = kChannels;
// What a window and its patches reach beyond a line and beyond the frame, and the reads
// past a span's last sample.
constexpr int kMarginSamples = (kRadius + 1) * kStride;
constexpr int kMarginLines = kRadius + 1;
constexpr std::ptrdiff_t kPitch = kMarginSamples + kSamples + kMarginSamples + cpu_simd::kMaxLanes;
constexpr std::ptrdiff_t kFrameFloats =
    kPitch * (kMarginLines + CpuFilterWork::kLines + kMarginLines);
// Candidates of one output sample.
constexpr int kCandidates = kFrames * (2 * kRadius + 1) * (2 * kRadius + 1);

}  // namespace

CpuFilterWork::CpuFilterWork() : frames_(kFrames * kFrameFloats) {
  // Any samples will do: the filter's speed does not depend on them. These vary, as video
  // does, so that no weight is the same.
  for (size_t i = 0; i < frames_.size(); ++i) {
    frames_[i] = static_cast<float>((i * 2654435761U) % 65536U) / 65535.0f;
  }
}

std::size_t CpuFilterWork::OutputFloats() {
  return kSamples + cpu_simd::kMaxLanes;
}

std::int64_t CpuFilterWork::FilterLine(int line, float* out) const {
  std::array<cpu_simd::FrameLines, kFrames> frames;
  for (int f = 0; f < kFrames; ++f) {
    frames[f] = {frames_.data() + f * kFrameFloats + kMarginLines * kPitch + kMarginSamples, 0,
                 kPitch};
  }
  const cpu_simd::FilterJob job{frames.data(),
                                kFrames,
                                false,
                                kStride,
                                {-kRadius, 2 * kRadius + 1, -kRadius, 2 * kRadius + 1, 0, 1.0f}};
  cpu_simd::FilterSpan(job, line, 0, kSamples, out);
  return std::int64_t{kSamples} * kCandidates;
}
