// SPDX-License-Identifier: Apache-2.0
#include "app/kernel_tool/frame_patterns.h"

#include <charconv>
#include <random>

namespace {

// The whole text must be digits: from_chars takes no leading space or sign, the end test refuses
// "12x", and a value beyond 32 bits comes back as an error.
std::optional<std::uint32_t> ParseNumber(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<FramePattern> ParseFramePattern(std::string_view text) {
  using Kind = FramePattern::Kind;
  if (text == "ramp") {
    return FramePattern{Kind::Ramp, 0};
  }
  if (text == "impulse") {
    return FramePattern{Kind::Impulse, 0};
  }
  for (auto [prefix, kind] : {std::pair{std::string_view("constant:"), Kind::Constant},
                              std::pair{std::string_view("noise:"), Kind::Noise}}) {
    if (text.starts_with(prefix)) {
      std::optional<std::uint32_t> value = ParseNumber(text.substr(prefix.size()));
      // Only a constant has to fit a 16-bit sample; a seed may use all 32 bits. So
      // "constant:65536" is refused and "noise:65536" accepted.
      if (!value || (kind == Kind::Constant && *value > 65535)) {
        return std::nullopt;
      }
      return FramePattern{kind, *value};
    }
  }
  return std::nullopt;
}

reference::Frame MakeFrame(const FramePattern& pattern, int width, int height, int channels,
                           int index, int frameCount) {
  using Kind = FramePattern::Kind;
  const int rowSamples = width * channels;
  reference::Frame frame{width, height, channels,
                         std::vector<std::uint16_t>(static_cast<std::size_t>(rowSamples) * height)};
  // Frame 1 of "noise:1" is seeded with 2, the same as frame 0 of "noise:2". The unsigned sum
  // wraps for seeds near the 32-bit limit.
  std::mt19937 noise(pattern.Value + static_cast<std::uint32_t>(index));
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < rowSamples; ++i) {
      std::uint32_t value = 0;
      switch (pattern.What) {
        case Kind::Constant:
          value = pattern.Value;
          break;
        case Kind::Ramp:
          // Row 1, sample 2 gets 20000 + 14 + 11 = 20025. The frame index plays no part, so all
          // frames of a ramp set are equal.
          value = (20000 + 7 * i + 11 * y) % 65536;
          break;
        case Kind::Noise:
          // One draw per sample in row order, keeping the upper 16 of its 32 bits.
          value = noise() >> 16;
          break;
        case Kind::Impulse:
          // The halves round down: with 3 frames of 8 rows and 96 samples a row, the impulse is
          // sample 48 of row 4 in frame 1.
          value = index == frameCount / 2 && y == height / 2 && i == rowSamples / 2 ? 65535 : 0;
          break;
      }
      frame.Samples[static_cast<std::size_t>(y) * rowSamples + i] =
          static_cast<std::uint16_t>(value);
    }
  }
  return frame;
}
