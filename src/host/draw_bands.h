// SPDX-License-Identifier: Apache-2.0
// A frame's draw split into horizontal bands, each run as a submission of its own, so that
// none lasts longer than a driver lets one run before it resets the device (its watchdog;
// the README names those of the common drivers). The draw of a band is the draw of the
// whole target restricted to its rows, so the frame's output is unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "reference/filter.h"
#include "run_geometry.h"

// The device time one submission may take: under the shortest watchdog of those drivers.
inline constexpr std::uint64_t kSubmissionBudgetNanoseconds = 200'000'000;

// The rows of the band whose device time predicts the whole draw's: a sixty-fourth of the
// target, so that even a frame several watchdogs long is probed in a fraction of one, but
// at least 16 rows (or the whole of a smaller target), so that a submission's fixed cost,
// which the probe pays once, is not multiplied out into bands a small frame never needs.
int32_t ProbeRows(int32_t targetHeight);

// How many bands a draw of `targetHeight` rows needs, given that `probeRows` of them took
// `probeNanoseconds` on the device. Each band is planned at half the budget: a band's time
// varies with the machine and the content, and a band of one row is the least there is.
int32_t BandCount(int32_t targetHeight, int32_t probeRows, std::uint64_t probeNanoseconds);

// `count` bands of near-equal height over the whole target, top to bottom.
std::vector<reference::Rect> BandRects(TTextureSize target, int32_t count);
