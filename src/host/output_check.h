// SPDX-License-Identifier: Apache-2.0
// The check of a run's output before it is timed: one pass over the run's first frames,
// read back and compared with the reference model on a region of output texels. A block at
// each corner takes in all four edges, where the address modes of the sampler stages show;
// a seeded scatter of short row segments, one at a seeded place in each cell of a grid over
// the whole output, shows a kernel that goes wrong away from the edges. An output with no
// more samples than that region can hold is checked whole.
//
// The bound per run: at most kMaxCheckedSamples samples are compared, each costing the
// reference model one output sample's (2t + 1)(2r + 1)^2 candidates (2.1 million at t = 2,
// r = 4), and the device at most 4 + kScatterColumns * kScatterRows small draws, one
// submission. What the check adds to a run's setup is measured by bench_run_setup.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "reference/output_comparison.h"
#include "run_geometry.h"
#include "run_result.h"

inline constexpr int32_t kCheckBlockWidth = 16;  // output texels
inline constexpr int32_t kCheckBlockHeight = 8;

// The scatter's grid, and the row segment in each of its cells.
inline constexpr int32_t kScatterColumns = 8;
inline constexpr int32_t kScatterRows = 6;
inline constexpr int32_t kScatterSegmentWidth = 16;  // output texels, one row

inline constexpr int32_t kMaxCheckedSamples =
    4 * (4 * kCheckBlockWidth * kCheckBlockHeight +
         kScatterColumns * kScatterRows * kScatterSegmentWidth);

// The corner blocks, clipped to the output, then the scatter's segments: the same for the
// same output size, never overlapping. The whole output when it has at most
// kMaxCheckedSamples samples.
std::vector<reference::Rect> CheckRegion(TTextureSize output);

// How far `stored` lies from the reference model over `region`, for a kernel of `family`
// over `frames` (stage order) with the host's constants for spatial radius `radius`.
TVerification VerifyOutput(TKernelFamily family, std::span<const reference::Frame> frames,
                           int32_t radius, const reference::KernelOutput& stored,
                           std::span<const reference::Rect> region);

// Within one step of the 16-bit scale everywhere.
bool OutputCorrect(const TVerification& verification);

// The run of kernel `kernel` whose output was wrong; its message names the kernel, the
// worst difference and where it lies.
TRunResult WrongOutputRun(const std::string& kernel, int32_t radius, int32_t temporal,
                          const TVerification& verification);
