// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <initializer_list>

#include "reference/arithmetic.h"
#include "reference/frame.h"

namespace {

using reference::Patch;

// A patch of mid-grey samples with `steps` (16-bit scale) added at the given positions.
Patch GreyPatch(int steps, std::initializer_list<std::pair<int, int>> where) {
  Patch patch{};
  for (auto& row : patch) {
    row.fill(reference::SampleValue(32768));
  }
  for (auto [row, column] : where) {
    // The sum must stay within 65535 or the cast wraps: the largest use, 30000, gives 62768.
    patch[row][column] = reference::SampleValue(static_cast<std::uint16_t>(32768 + steps));
  }
  return patch;
}

const std::initializer_list<std::pair<int, int>> kWholePatch = {
    {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};

// The weight must lie in [Low, High].
struct WeightCase {
  const char* What;
  Patch Candidate;
  float H2;
  float Low;
  float High;
};

TEST(ReferenceArithmetic, SimilarityWeightMatchesTheFiguresOfTheFilter) {
  const Patch grey = GreyPatch(0, {});
  // Equal bounds demand an exact result. The last two rows straddle the end of float's range: with
  // the weight halving at 13.6 steps and its exponent growing with the square, 160 steps give
  // about 2^-138, still a subnormal, while 168 give about 2^-153, below the smallest one, 2^-149.
  // Arithmetic that flushes subnormals to zero would fail the 160 row.
  const WeightCase cases[] = {
      {"equal patches", grey, 1.0f, 1.0f, 1.0f},
      {"one step at the centre", GreyPatch(1, {{1, 1}}), 1.0f, 0.999215f, 0.999225f},
      {"one step at a corner", GreyPatch(1, {{0, 2}}), 1.0f, 0.999725f, 0.999735f},
      {"H2 = 0 ignores any difference", GreyPatch(30000, kWholePatch), 0.0f, 1.0f, 1.0f},
      {"160 steps over the patch leave a weight", GreyPatch(160, kWholePatch), 1.0f, 1e-45f,
       1e-41f},
      {"168 steps over the patch underflow", GreyPatch(168, kWholePatch), 1.0f, 0.0f, 0.0f},
  };
  for (const WeightCase& c : cases) {
    float w = reference::SimilarityWeight(reference::PatchDistance(grey, c.Candidate), c.H2);
    EXPECT_GE(w, c.Low) << c.What;
    EXPECT_LE(w, c.High) << c.What;
  }
}

TEST(ReferenceArithmetic, HalfWeightLiesAt13Point6StepsOverThePatch) {
  const float step = 1.0f / 65535.0f;
  Patch shifted{};
  for (auto& row : shifted) {
    // A fraction of a step has no 16-bit sample value, so the float is written directly, against a
    // patch of zeros.
    row.fill(13.6f * step);
  }
  EXPECT_NEAR(reference::SimilarityWeight(reference::PatchDistance(Patch{}, shifted), 1.0f), 0.5f,
              1e-3f);
}

}  // namespace
