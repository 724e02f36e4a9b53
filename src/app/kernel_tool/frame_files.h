// SPDX-License-Identifier: Apache-2.0
// Frames and output texels as raw files: 16-bit samples in the machine's byte order,
// rows packed, each texel's channels in memory order (red, green, blue, alpha).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "reference/frame.h"

// Fills `frame`, already sized, from the file; false with `error` set when the file
// cannot be read or does not hold exactly one frame of that size.
bool ReadFrameFile(const std::string& path, reference::Frame& frame, std::string& error);

bool WriteSamples(const std::string& path, std::span<const std::uint16_t> samples);
