// SPDX-License-Identifier: Apache-2.0
// The scalar reference model of every kernel family: each output sample computed
// straight from the filter's definition, one candidate at a time, in the order the
// family's kernels visit them. It is the oracle of the kernel tests; it is written to
// be read, not to be fast.
#pragma once

#include <span>
#include <vector>

#include "reference/family.h"
#include "reference/frame.h"

namespace reference {

struct Parameters {
  int SpaceRadius = 1;  // r: window offsets -r .. r on both axes
  float H2 = 1.0f;
  float Offset = 0.0f;  // horizontal shift of the sample positions, in input texels
};

// Four results per output texel in channel order (red, green, blue, alpha), as single
// precision values before the 16-bit store.
struct Output {
  int Width = 0;
  int Height = 0;
  std::vector<float> Samples;

  float At(int x, int y, int channel) const {
    return Samples[(static_cast<std::size_t>(y) * Width + x) * 4 + channel];
  }
};

// Output texels X0 <= x < X1, Y0 <= y < Y1.
struct Rect {
  int X0 = 0;
  int Y0 = 0;
  int X1 = 0;
  int Y1 = 0;
};

// `frames` is the frame set in stage order, 2t + 1 frames with the centre frame at
// stage t; stage 0 clamps and the others wrap.
Output Filter(TKernelFamily family, std::span<const Frame> frames, const Parameters& parameters,
              int outputWidth, int outputHeight);

// The same for the texels of `region` alone (rectangles inside the output that do not
// overlap); the others hold 0.
Output Filter(TKernelFamily family, std::span<const Frame> frames, const Parameters& parameters,
              int outputWidth, int outputHeight, std::span<const Rect> region);

}  // namespace reference
