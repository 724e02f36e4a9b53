// SPDX-License-Identifier: Apache-2.0
#include "seeded_frames.h"

#include <cstring>
#include <utility>

namespace {

constexpr std::uint32_t kSeed = 14;

}  // namespace

reference::Frame SeededFrame(TTextureSize size, int32_t channels, int32_t index) {
  reference::Frame frame{size.Width, size.Height, channels, {}};
  frame.Samples.resize(static_cast<size_t>(size.Width) * size.Height * channels);
  // xorshift32: the same sequence everywhere, and cheap beside the frames' size. The
  // multiply and shift map a draw onto 0 .. kValues - 1.
  std::uint32_t state = kSeed + 0x9E3779B9u * static_cast<std::uint32_t>(index + 1);
  constexpr std::uint64_t kValues = 2 * kSeededAmplitude + 1;
  for (std::uint16_t& sample : frame.Samples) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const auto step = static_cast<int32_t>((state * kValues) >> 32);
    sample = static_cast<std::uint16_t>(kSeededMidScale - kSeededAmplitude + step);
  }
  return frame;
}

int32_t ContentIndex(int32_t FrameNo, int32_t contents) {
  const int32_t index = FrameNo % contents;
  return index < 0 ? index + contents : index;
}

void TagFrame(void* firstTexel, int32_t FrameNo) {
  std::memcpy(firstTexel, &FrameNo, sizeof(FrameNo));  // little-endian, as the frame tag
}

std::vector<reference::Frame> PassFrames(std::vector<reference::Frame> contents, int32_t FrameNo) {
  const auto count = static_cast<int32_t>(contents.size());
  const int32_t temporal = count / 2;
  std::vector<reference::Frame> frames;
  for (int32_t k = -temporal; k <= temporal; ++k) {
    // 2t + 1 consecutive frames carry 2t + 1 different contents: each is taken once.
    frames.push_back(std::move(contents[ContentIndex(FrameNo + k, count)]));
    TagFrame(frames.back().Samples.data(), FrameNo + k);
  }
  return frames;
}
