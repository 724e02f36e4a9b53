// SPDX-License-Identifier: Apache-2.0
// The check of a run's output before it is timed: one pass over the run's first frames,
// read back and compared with the reference model on a block of output texels at each
// corner. The corners take in all four edges, where the address modes of the sampler
// stages show, and the four blocks hold 2048 samples when the output is large enough:
// enough to show a wrong weight, window or sampler, few enough that the reference model
// costs little beside a run's samples.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "reference/output_comparison.h"
#include "run_geometry.h"
#include "run_result.h"

inline constexpr int32_t kCheckBlockWidth = 16;  // output texels
inline constexpr int32_t kCheckBlockHeight = 8;

// The corner blocks, clipped to the output; they never overlap.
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
