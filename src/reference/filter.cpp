// SPDX-License-Identifier: Apache-2.0
#include "reference/filter.h"

#include <cmath>

#include "reference/arithmetic.h"

namespace reference {
namespace {

// How a family lays its samples on texels. Tests 1 to 3 keep each channel as a plane of
// its own, so a sample's horizontal neighbours are the same channel of the adjacent
// texels. Test4 counts sample columns across texels: column s is component s mod 2 of
// texel s div 2, and the address mode acts on the texel.
struct Plane {
  bool SampleColumns = false;
  int Channel = 0;

  float At(const Frame& frame, AddressMode mode, int column, int row) const {
    int y = ResolveTexel(row, frame.Height, mode);
    if (!SampleColumns) {
      return SampleValue(frame.At(ResolveTexel(column, frame.Width, mode), y, Channel));
    }
    int texel = column >= 0 ? column / 2 : (column - 1) / 2;  // rounded down
    int component = column - 2 * texel;
    return SampleValue(frame.At(ResolveTexel(texel, frame.Width, mode), y, component));
  }

  Patch PatchAt(const Frame& frame, AddressMode mode, int column, int row) const {
    Patch patch{};
    for (int j = -1; j <= 1; ++j) {
      for (int i = -1; i <= 1; ++i) {
        patch[j + 1][i + 1] = At(frame, mode, column + i, row + j);
      }
    }
    return patch;
  }
};

// Test1 sums each window position over all frames before moving on; the other families
// sum the whole window of one frame before the next frame.
enum class Order { FrameOutermost, FrameInnermost };

// One output sample: plane position (column, row) of the centre frame.
float FilterSample(const Plane& plane, std::span<const Frame> frames, Order order, int column,
                   int row, const Parameters& parameters) {
  const int centre = static_cast<int>(frames.size()) / 2;
  const Patch reference = plane.PatchAt(frames[centre], StageAddressMode(centre), column, row);
  float weightSum = 0.0f;
  float weightedSum = 0.0f;
  auto visit = [&](int stage, int dx, int dy) {
    Patch candidate = plane.PatchAt(frames[stage], StageAddressMode(stage), column + dx, row + dy);
    float weight = SimilarityWeight(PatchDistance(reference, candidate), parameters.H2);
    weightSum += weight;
    weightedSum += weight * candidate[1][1];
  };

  const int r = parameters.SpaceRadius;
  const int stages = static_cast<int>(frames.size());
  if (order == Order::FrameOutermost) {
    for (int stage = 0; stage < stages; ++stage) {
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          visit(stage, dx, dy);
        }
      }
    }
  } else {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        for (int stage = 0; stage < stages; ++stage) {
          visit(stage, dx, dy);
        }
      }
    }
  }
  return Normalise(weightedSum, weightSum);
}

struct SamplePosition {
  Plane Where;
  int Column;
  int Row;
};

// Where channel k of output texel (x, y) lies; `shift` is the texel shift that `offset`
// selects after the quarter-texel bias.
SamplePosition PositionOf(TKernelFamily family, int x, int y, int k, int shift) {
  switch (family) {
    case TKernelFamily::Test1:
      return {{false, k}, x + shift, y};
    case TKernelFamily::Test2:
      return {{false, 0}, 4 * x + shift + k, y};
    case TKernelFamily::Test3:
      return {{false, k % 2}, 2 * x + shift + k / 2, y};
    case TKernelFamily::Test4:
      return {{true, 0}, 2 * (x + shift) + k / 2, 2 * y + k % 2};
  }
  return {};
}

}  // namespace

Output Filter(TKernelFamily family, std::span<const Frame> frames, const Parameters& parameters,
              int outputWidth, int outputHeight) {
  const Rect whole{0, 0, outputWidth, outputHeight};
  return Filter(family, frames, parameters, outputWidth, outputHeight, {&whole, 1});
}

Output Filter(TKernelFamily family, std::span<const Frame> frames, const Parameters& parameters,
              int outputWidth, int outputHeight, std::span<const Rect> region) {
  const Order order =
      family == TKernelFamily::Test1 ? Order::FrameInnermost : Order::FrameOutermost;
  const int shift = static_cast<int>(std::floor(parameters.Offset + 0.25f));
  Output output{outputWidth, outputHeight,
                std::vector<float>(static_cast<std::size_t>(outputWidth) * outputHeight * 4)};
  for (const Rect& rect : region) {
    for (int y = rect.Y0; y < rect.Y1; ++y) {
      for (int x = rect.X0; x < rect.X1; ++x) {
        std::size_t index = (static_cast<std::size_t>(y) * outputWidth + x) * 4;
        for (int k = 0; k < 4; ++k) {
          SamplePosition p = PositionOf(family, x, y, k, shift);
          output.Samples[index + k] =
              FilterSample(p.Where, frames, order, p.Column, p.Row, parameters);
        }
      }
    }
  }
  return output;
}

}  // namespace reference
