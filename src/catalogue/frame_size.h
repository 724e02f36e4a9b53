// SPDX-License-Identifier: Apache-2.0
// A frame size as text, "720x480": how every front end, report and store writes it and
// reads it back.
#pragma once

#include <cstdint>
#include <string>

std::string FrameSizeText(int32_t width, int32_t height);
// "WxH" with both sides at least 1, in decimal digits.
bool ParseFrameSize(const std::string& text, int32_t& width, int32_t& height);
