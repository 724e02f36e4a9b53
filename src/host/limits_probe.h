// SPDX-License-Identifier: Apache-2.0
// Measures an adapter's own limits on its device, once per sweep before the first run: the
// peak of the filter's arithmetic (the CPU device's own, or the peak pixel program drawn
// over a target) and, for each test of the plan, the bandwidth of a frame's upload and of a
// target's read-back at the sweep's frame size. Every figure is on the device's own clock,
// as the runs' phases are, and the best of rounds long enough to be timed: another
// process's time on a shared machine only ever lowers a round.
#pragma once

#include "d3d9/d3d9.h"
#include "run_backend.h"

// No limits where the device cannot time its phases, or with the failed call's message.
// The calls count toward no planned fault. The device's fixed state is kept; its render
// target, stream source, pixel program and constants are left for the next pass to set.
TLimitsMeasuring MeasureAdapterLimits(IDirect3DDevice9& device, const TSweepPlan& plan,
                                      int32_t frameWidth, int32_t frameHeight);
