// SPDX-License-Identifier: Apache-2.0
#include "draw_bands.h"

#include <algorithm>
#include <cmath>

// Plans a split draw in three steps: the rows to probe, the bands their time calls for, and the
// bands' rectangles.
int32_t ProbeRows(int32_t targetHeight) {
  return std::min(targetHeight, std::max(16, targetHeight / 64));
}

int32_t BandCount(int32_t targetHeight, int32_t probeRows, std::uint64_t probeNanoseconds) {
  const double frameNanoseconds =
      static_cast<double>(probeNanoseconds) * targetHeight / std::max(1, probeRows);
  // For example, 16 of 1080 rows in 4 ms predict 270 ms, which at 100 ms a band makes 3 bands.
  const double bands = std::ceil(frameNanoseconds / (kSubmissionBudgetNanoseconds / 2.0));
  return static_cast<int32_t>(std::clamp(bands, 1.0, static_cast<double>(targetHeight)));
}

std::vector<reference::Rect> BandRects(TTextureSize target, int32_t count) {
  std::vector<reference::Rect> bands;
  for (int32_t band = 0; band < count; ++band) {
    // 10 rows in 3 bands split at 0, 3, 6 and 10, without gaps or overlaps.
    const auto top = static_cast<int>(int64_t{target.Height} * band / count);
    const auto bottom = static_cast<int>(int64_t{target.Height} * (band + 1) / count);
    bands.push_back({0, top, target.Width, bottom});
  }
  return bands;
}
