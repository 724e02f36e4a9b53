// SPDX-License-Identifier: Apache-2.0
// The content of a run's frames: seeded noise a few tens of steps around mid-scale, so that
// the weights of a sample's candidates spread from 1 down to small fractions without
// underflowing, and a kernel that weighs, windows or samples wrongly gives other output.
// A run of temporal radius t has 2t + 1 contents and frame FrameNo carries content
// FrameNo mod 2t + 1, so the frames a pass binds all differ; the first four bytes of every
// uploaded frame carry its frame number.
#pragma once

#include <cstdint>
#include <vector>

#include "reference/frame.h"
#include "run_geometry.h"

inline constexpr int32_t kSeededMidScale = 32768;
inline constexpr int32_t kSeededAmplitude = 20;  // steps of the 16-bit scale either side

// Content `index` of a texture of `size` texels of `channels` samples each: the same on
// every call.
reference::Frame SeededFrame(TTextureSize size, int32_t channels, int32_t index);

// The content that frame FrameNo carries among `contents`: FrameNo mod contents, from 0
// to contents - 1 for negative frame numbers too.
int32_t ContentIndex(int32_t FrameNo, int32_t contents);

// The frames a pass of frame FrameNo binds, in stage order: frames FrameNo - t to
// FrameNo + t, each its content from `contents` (the run's 2t + 1) tagged with its number.
std::vector<reference::Frame> PassFrames(std::vector<reference::Frame> contents, int32_t FrameNo);

// Writes FrameNo into the first four bytes of a frame, least significant byte first.
void TagFrame(void* firstTexel, int32_t FrameNo);
