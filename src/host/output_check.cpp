// SPDX-License-Identifier: Apache-2.0
#include "output_check.h"

#include <charconv>
#include <utility>

namespace {

// [0, block) and [size - block, size), as one range when they meet.
std::vector<std::pair<int32_t, int32_t>> EdgeRanges(int32_t size, int32_t block) {
  // The test is inclusive so that touching blocks merge as well as overlapping ones: with a block
  // of 16, a size of 32 gives {0, 32}, while 33 gives {0, 16} and {17, 33}. A size smaller than
  // the block is clipped to itself.
  if (2 * block >= size) {
    return {{0, size}};
  }
  return {{0, block}, {size - block, size}};
}

// to_chars writes no terminating null, so the string is built from the two pointers.
std::string OneDecimal(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
  return {text, end};
}

}  // namespace

// Crosses the row ranges with the column ranges, giving one, two or four rectangles. An output 100
// wide and 10 high has the single row range {0, 10} and yields {0, 0, 16, 10} and {84, 0, 100,
// 10}.
std::vector<reference::Rect> CheckRegion(TTextureSize output) {
  std::vector<reference::Rect> region;
  for (const auto& [y0, y1] : EdgeRanges(output.Height, kCheckBlockHeight)) {
    for (const auto& [x0, x1] : EdgeRanges(output.Width, kCheckBlockWidth)) {
      region.push_back({x0, y0, x1, y1});
    }
  }
  return region;
}

TVerification VerifyOutput(TKernelFamily family, std::span<const reference::Frame> frames,
                           int32_t radius, const reference::KernelOutput& stored,
                           std::span<const reference::Rect> region) {
  // The model computes at the stored output's own size, and the same region goes to the
  // comparison.
  const reference::Output expected = reference::Filter(
      family, frames, {radius, kHostH2, kHostOffset}, stored.Width, stored.Height, region);
  const reference::LargestDifference largest =
      reference::CompareWithReference(stored, expected, region);
  return {largest.Steps, largest.Compared, largest.X, largest.Y, largest.Channel};
}

// A difference exactly at the tolerance still passes.
bool OutputCorrect(const TVerification& verification) {
  return verification.WorstDifference <= reference::kToleranceSteps;
}

TRunResult WrongOutputRun(const std::string& kernel, int32_t radius, int32_t temporal,
                          const TVerification& verification) {
  TRunResult run;
  run.Status = TRunStatus::WrongOutput;
  run.Error = kWrongOutputError;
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
