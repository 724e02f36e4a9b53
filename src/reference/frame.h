// SPDX-License-Identifier: Apache-2.0
// A frame texture as the kernels see it through a sampler stage.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace reference {

// Texels row by row, each of `Channels` 16-bit samples in memory order (red, green,
// blue, alpha): 1 for L16, 2 for G16R16, 4 for A16B16G16R16.
struct Frame {
  int Width = 0;  // texels
  int Height = 0;
  int Channels = 1;
  std::vector<std::uint16_t> Samples;

  std::uint16_t At(int x, int y, int channel) const {
    return Samples[(static_cast<std::size_t>(y) * Width + x) * Channels + channel];
  }
};

enum class AddressMode { Clamp, Wrap };

// The host clamps on stage 0 and leaves the other stages at the default, wrap.
AddressMode StageAddressMode(int stage);

// The texel a sampler reads for an index that may lie outside 0 .. size - 1. Inline, as
// SampleValue: every candidate of the model reads nine samples through both.
inline int ResolveTexel(int index, int size, AddressMode mode) {
  if (index >= 0 && index < size) {
    return index;
  }
  if (mode == AddressMode::Clamp) {
    return std::clamp(index, 0, size - 1);
  }
  int wrapped = index % size;
  return wrapped < 0 ? wrapped + size : wrapped;
}

// A stored n reads as n / 65535.
inline float SampleValue(std::uint16_t stored) {
  return static_cast<float>(stored) / 65535.0f;
}

}  // namespace reference
