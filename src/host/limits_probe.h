// SPDX-License-Identifier: Apache-2.0
// Measures an adapter's own limits on its device, once per sweep before the first run: the
// peak of the filter's arithmetic (the CPU device's own, or the peak pixel program drawn
// over a target) and, for each test of the plan, the bandwidth of a frame's upload and of a
// target's read-back at the sweep's frame size. Every figure is on the device's own clock,
// as the runs' phases are, and the best of short rounds: another process's time on a shared
// machine only ever lowers a round.
#pragma once

#include <optional>

#include "adapter_limits.h"
#include "gpu_context.h"
#include "sweep_plan.h"

// None where the device cannot time its phases or a call fails: no run is then measured
// against limits. The device's fixed state is set; its render target, stream source, pixel
// program and constants are left as the measuring set them.
std::optional<TAdapterLimits> MeasureAdapterLimits(TD3D9& d3d9, const TSweepPlan& plan,
                                                   int32_t frameWidth, int32_t frameHeight);
