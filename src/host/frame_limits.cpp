// SPDX-License-Identifier: Apache-2.0
#include "frame_limits.h"

#include <functional>

namespace {

// The largest n in [0, bound] with fits(n), for a fits that holds up to some n and no
// further.
int32_t LargestFitting(int32_t bound, const std::function<bool(int32_t)>& fits) {
  int32_t low = 0;
  int32_t high = bound;
  while (low < high) {
    const int32_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace

TTextureSize LargestFrame(const TTestInfo& test, TTextureSize maxTexture) {
  // A texel holds at most four samples of a row of 3W, so no frame is wider than 4/3 of
  // the texture limit (nor taller than 2x, for the half-height layout): the bounds keep
  // the arithmetic in range.
  const int32_t width = LargestFitting(2 * maxTexture.Width, [&](int32_t w) {
    return InputSize(test, w, 1).Width <= maxTexture.Width &&
           OutputSize(test, w, 1).Width <= maxTexture.Width;
  });
  const int32_t height = LargestFitting(2 * maxTexture.Height, [&](int32_t h) {
    return InputSize(test, 1, h).Height <= maxTexture.Height &&
           OutputSize(test, 1, h).Height <= maxTexture.Height;
  });
  return {width, height};
}

std::string FrameSizeRefusal(const TSweepPlan& plan, TTextureSize maxTexture, int32_t frameWidth,
                             int32_t frameHeight) {
  bool fits = true;
  std::string limits;
  for (int32_t p = 0; p < plan.TestCount(); ++p) {
    const TTestInfo& test = plan.Test(p);
    const TTextureSize largest = LargestFrame(test, maxTexture);
    fits = fits && frameWidth <= largest.Width && frameHeight <= largest.Height;
    limits +=
        (p == 0 ? "" : ", ") + FrameSizeText(largest.Width, largest.Height) + " for " + test.Name;
  }
  if (fits) {
    return {};
  }
  return FrameSizeText(frameWidth, frameHeight) +
         " is too large for this adapter: the largest frames are " + limits;
}
