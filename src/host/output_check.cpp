// SPDX-License-Identifier: Apache-2.0
#include "output_check.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "statistics/seeded_random.h"

namespace {

// [0, block) and [size - block, size), as one range when they meet.
std::vector<std::pair<int32_t, int32_t>> EdgeRanges(int32_t size, int32_t block) {
  // One range keeps blocks from overlapping and the second start from going negative: size 30 with
  // block 16 gives [0, 30), size 40 gives [0, 16) and [24, 40).
  if (2 * block >= size) {
    return {{0, size}};
  }
  return {{0, block}, {size - block, size}};
}

bool Overlap(const reference::Rect& a, const reference::Rect& b) {
  // Upper edges are exclusive, so rectangles that only touch do not overlap.
  return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

// [size * k / parts, size * (k + 1) / parts): cells that tile the output.
int32_t CellEdge(int32_t size, int32_t k, int32_t parts) {
  // The product is taken in 64 bits so it cannot overflow. Size 100 in 8 parts gives edges 0, 12,
  // 25, 37 and so on up to 100; one cell's end is the next one's start, so no texel is missed or
  // shared.
  return static_cast<int32_t>(int64_t{size} * k / parts);
}

std::string OneDecimal(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
  // std::to_chars writes no terminating null, so the string is built from both ends of the text.
  return {text, end};
}

}  // namespace

std::vector<reference::Rect> CheckRegion(TTextureSize output) {
  // Four samples a texel: the limit of 5120 samples is 1280 texels, so a 40 by 32 output is still
  // checked whole.
  if (int64_t{4} * output.Width * output.Height <= kMaxCheckedSamples) {
    return {{0, 0, output.Width, output.Height}};
  }
  std::vector<reference::Rect> corners;
  for (const auto& [y0, y1] : EdgeRanges(output.Height, kCheckBlockHeight)) {
    for (const auto& [x0, x1] : EdgeRanges(output.Width, kCheckBlockWidth)) {
      corners.push_back({x0, y0, x1, y1});
    }
  }
  // The corners stay in a list of their own because segments are tested against them alone;
  // segments cannot meet each other, each lying inside its own cell.
  std::vector<reference::Rect> region = corners;
  // Seeded by the size alone, width in the high half and height in the low, so equal sizes get the
  // same region on each call.
  TSeededRandom random(static_cast<uint64_t>(output.Width) << 32 |
                       static_cast<uint32_t>(output.Height));
  for (int32_t row = 0; row < kScatterRows; ++row) {
    const int32_t y0 = CellEdge(output.Height, row, kScatterRows);
    const int32_t y1 = CellEdge(output.Height, row + 1, kScatterRows);
    for (int32_t column = 0; column < kScatterColumns; ++column) {
      const int32_t x0 = CellEdge(output.Width, column, kScatterColumns);
      const int32_t x1 = CellEdge(output.Width, column + 1, kScatterColumns);
      // An output narrower or lower than the grid leaves some cells empty: at width 5 the first of
      // 8 columns is [0, 0). There is no place to draw in such a cell.
      if (y0 == y1 || x0 == x1) {
        continue;
      }
      const int32_t width = std::min(kScatterSegmentWidth, x1 - x0);
      // The starts that keep the segment inside its cell: 85 for a cell 100 wide. A cell narrower
      // than a segment shortens it to the cell's width and leaves one place, its left edge.
      const int32_t places = x1 - x0 - width + 1;
      const int32_t x = x0 + static_cast<int32_t>(random.Below(static_cast<size_t>(places)));
      const int32_t y = y0 + static_cast<int32_t>(random.Below(static_cast<size_t>(y1 - y0)));
      const reference::Rect segment{x, y, x + width, y + 1};
      // A segment that meets a corner block is left out: the block checks that part.
      if (std::none_of(corners.begin(), corners.end(),
                       [&](const reference::Rect& block) { return Overlap(block, segment); })) {
        region.push_back(segment);
      }
    }
  }
  return region;
}

TVerification VerifyOutput(TKernelFamily family, std::span<const reference::Frame> frames,
                           int32_t radius, const reference::KernelOutput& stored,
                           std::span<const reference::Rect> region) {
  const reference::Output expected = reference::Filter(
      family, frames, {radius, kHostH2, kHostOffset}, stored.Width, stored.Height, region);
  const reference::LargestDifference largest =
      reference::CompareWithReference(stored, expected, region);
  return {largest.Steps, largest.Compared, largest.X, largest.Y, largest.Channel};
}

bool OutputCorrect(const TVerification& verification) {
  // The bound is inclusive: a difference of exactly the tolerance passes.
  return verification.WorstDifference <= reference::kToleranceSteps;
}

TRunResult WrongOutputRun(const std::string& kernel, int32_t radius, int32_t temporal,
                          const TVerification& verification) {
  TRunResult run;
  run.Status = TRunStatus::WrongOutput;
  run.Error = kWrongOutputError;
  // Keeps the unrounded difference, while the message gives one decimal.
  run.Verification = verification;
  run.Message = kernel + " (r=" + std::to_string(radius) + ", t=" + std::to_string(temporal) +
                ") gives wrong output: " + OneDecimal(verification.WorstDifference) +
                " steps of the 16-bit scale from the reference model at output texel " +
                std::to_string(verification.X) + "," + std::to_string(verification.Y) +
                " channel " + std::to_string(verification.Channel) + " (at most " +
                OneDecimal(reference::kToleranceSteps) + " allowed; " +
                std::to_string(verification.SamplesCompared) + " samples compared)";
  return run;
}
