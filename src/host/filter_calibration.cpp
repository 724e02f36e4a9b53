// SPDX-License-Identifier: Apache-2.0
#include "filter_calibration.h"

#include <array>
#include <cstddef>

#include "d3d9/cpu/simd.h"

namespace {

constexpr int kFrames = 3;
constexpr int kWidth = 180;
constexpr int kHeight = 120;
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
constexpr std::ptrdiff_t kFrameFloats = kPitch * (kMarginLines + kHeight + kMarginLines);
// Candidates of one output sample.
constexpr int kCandidates = kFrames * (2 * kRadius + 1) * (2 * kRadius + 1);

}  // namespace

TFilterCalibration::TFilterCalibration() : FFrames(kFrames * kFrameFloats) {
  // Any samples will do: the filter's speed does not depend on them. These vary, as video
  // does, so that no weight is the same.
  for (size_t i = 0; i < FFrames.size(); ++i) {
    FFrames[i] = static_cast<float>((i * 2654435761U) % 65536U) / 65535.0f;
  }
}

double TFilterCalibration::CandidatesPerSecond(std::chrono::nanoseconds duration) const {
  std::array<cpu_simd::FrameLines, kFrames> frames;
  for (int f = 0; f < kFrames; ++f) {
    frames[f] = {FFrames.data() + f * kFrameFloats + kMarginLines * kPitch + kMarginSamples, 0,
                 kPitch};
  }
  const cpu_simd::FilterJob job{frames.data(),
                                kFrames,
                                false,
                                kStride,
                                {-kRadius, 2 * kRadius + 1, -kRadius, 2 * kRadius + 1, 0, 1.0f}};
  const int32_t threads = CalibrationThreads();
  std::vector<std::vector<float>> results(threads,
                                          std::vector<float>(kSamples + cpu_simd::kMaxLanes));
  std::vector<int> nextLines(threads);
  for (int32_t thread = 0; thread < threads; ++thread) {
    nextLines[thread] = thread % kHeight;
  }
  // A line a call: some tens of microseconds. The threads take lines apart, as a pass's do.
  return RateOnEveryThread(duration,
                           [&](int32_t thread) {
                             int& line = nextLines[thread];
                             cpu_simd::FilterSpan(job, line, 0, kSamples, results[thread].data());
                             line = (line + threads) % kHeight;
                             return int64_t{kSamples} * kCandidates;
                           })
      .UnitsPerSecond;
}
