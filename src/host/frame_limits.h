// SPDX-License-Identifier: Apache-2.0
// Which frame sizes an adapter can take: every texture of a run must fit its limit.
#pragma once

#include <string>

#include "frame_size.h"
#include "run_geometry.h"
#include "sweep_plan.h"

// The largest frame width and height whose textures for `test` fit `maxTexture`.
TTextureSize LargestFrame(const TTestInfo& test, TTextureSize maxTexture);

// Empty when every scheduled test can run frames of W x H; otherwise one line that names
// the largest width and height each scheduled test allows.
std::string FrameSizeRefusal(const TSweepPlan& plan, TTextureSize maxTexture, int32_t frameWidth,
                             int32_t frameHeight);
