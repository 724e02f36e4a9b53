// SPDX-License-Identifier: Apache-2.0
// Frames made up from a pattern, for `taluvic-kernel` and the kernel tests. A pattern
// fills each row of a frame as one stream of Width x Channels samples, the way the host
// packs a frame row into texels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reference/frame.h"

struct FramePattern {
  enum class Kind { Constant, Ramp, Noise, Impulse };
  Kind What = Kind::Constant;
  std::uint32_t Value = 0;  // Constant: the sample value; Noise: the seed
};

// "constant:V" (V = 0 .. 65535), "ramp", "noise:SEED" or "impulse"; nullopt otherwise.
std::optional<FramePattern> ParseFramePattern(std::string_view text);

// Frame `index` of a frame set. Noise draws each frame from its own seed (seed + index);
// an impulse is one full-scale sample at the middle of the middle frame of the set.
// Constant: every sample V. Ramp: a gentle slope of 7 steps per sample along the row
// and 11 per row (wrapping past full scale), so that neighbouring patches are alike
// but not equal.
reference::Frame MakeFrame(const FramePattern& pattern, int width, int height, int channels,
                           int index, int frameCount);
