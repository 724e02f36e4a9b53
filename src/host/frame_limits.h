// SPDX-License-Identifier: Apache-2.0
// Which frame sizes an adapter can take: every texture of a run must fit its limit.
#pragma once

#include <string>

#include "run_geometry.h"
#include "sweep_plan.h"

// The largest frame width and height whose textures for `test` fit `maxTexture`.
TTextureSize LargestFrame(const TTestInfo& test, TTextureSize maxTexture);

// Empty when every scheduled test can run frames of W x H; otherwise one line that names
// the largest width and height each scheduled test allows.
std::string FrameSizeRefusal(const TSweepPlan& plan, TTextureSize maxTexture, int32_t frameWidth,
                             int32_t frameHeight);

// "WxH" with both sides at least 1, in decimal digits.
bool ParseFrameSize(const std::string& text, int32_t& width, int32_t& height);
std::string FrameSizeText(int32_t width, int32_t height);
