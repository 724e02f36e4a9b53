#include "seeded_frames.h"

#include <cstring>
#include <random>

namespace {

constexpr std::uint32_t kSeed = 14;

}  // namespace

reference::Frame SeededFrame(TTextureSize size, int32_t channels, int32_t index) {
  reference::Frame frame{size.Width, size.Height, channels, {}};
  frame.Samples.resize(static_cast<size_t>(size.Width) * size.Height * channels);
  // minstd_rand: the same sequence on every platform, and cheap enough for large frames.
  std::minstd_rand noise(kSeed + static_cast<std::uint32_t>(index));
  constexpr std::uint32_t kValues = 2 * kSeededAmplitude + 1;
  for (std::uint16_t& sample : frame.Samples) {
    sample = static_cast<std::uint16_t>(kSeededMidScale - kSeededAmplitude + noise() % kValues);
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

std::vector<reference::Frame> PassFrames(std::span<const reference::Frame> contents,
                                         int32_t FrameNo) {
  const auto count = static_cast<int32_t>(contents.size());
  const int32_t temporal = count / 2;
  std::vector<reference::Frame> frames;
  for (int32_t k = -temporal; k <= temporal; ++k) {
    frames.push_back(contents[ContentIndex(FrameNo + k, count)]);
    TagFrame(frames.back().Samples.data(), FrameNo + k);
  }
  return frames;
}
