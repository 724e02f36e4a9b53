// SPDX-License-Identifier: Apache-2.0
// A sweep's frame size W x H and its text, "720x480", as the front ends read it and every
// output writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TFrameSize {
  int32_t Width;
  int32_t Height;
};
// The frame sizes the front ends offer by name; the first is the default.
inline constexpr std::array<TFrameSize, 2> kFrameSizePresets = {{{720, 480}, {1440, 1080}}};

// "WxH" with both sides at least 1, in decimal digits.
bool ParseFrameSize(const std::string& text, int32_t& width, int32_t& height);
std::string FrameSizeText(int32_t width, int32_t height);
