// SPDX-License-Identifier: Apache-2.0
// The rank test against the exact distribution's known values, and its limits.
#include <gtest/gtest.h>

#include <vector>

#include "rank_test.h"

namespace {

struct Case {
  const char* Name;
  std::vector<double> Baseline;
  std::vector<double> Current;
  double U;
  double PLower;
  double PHigher;
  bool Exact;
};

TEST(RankTest, MannWhitneyCases) {
  const std::vector<double> base{45.9, 33.9, 38.3, 34.0};
  const Case cases[] = {
      // Four a side: 70 orderings; U = 0, 1, 2 have 1, 1, 2 of them.
      {"all lower", base, {25.0, 26.1, 25.2, 28.8}, 0.0, 1.0 / 70, 1.0, true},
      {"one pair out of order", base, {25.0, 26.1, 25.2, 33.95}, 1.0, 2.0 / 70, 69.0 / 70, true},
      {"two pairs", base, {25.0, 26.1, 25.2, 34.5}, 2.0, 4.0 / 70, 68.0 / 70, true},
      {"all higher", base, {50.0, 51.0, 52.0, 53.0}, 16.0, 1.0, 1.0 / 70, true},
      // Ties: normal approximation; every value equal tells nothing.
      {"all equal", {5.0, 5.0, 5.0}, {5.0, 5.0, 5.0}, 4.5, 1.0, 1.0, false},
  };
  for (const Case& c : cases) {
    const TRankTest test = MannWhitney(c.Baseline, c.Current);
    EXPECT_EQ(test.U, c.U) << c.Name;
    EXPECT_NEAR(test.PLower, c.PLower, 1e-12) << c.Name;
    EXPECT_NEAR(test.PHigher, c.PHigher, 1e-12) << c.Name;
    EXPECT_EQ(test.Exact, c.Exact) << c.Name;
  }
}

TEST(RankTest, WhatTheSampleCountsCanResolve) {
  EXPECT_NEAR(
      MannWhitney(std::vector<double>{1, 2, 3, 4}, std::vector<double>{5, 6, 7, 8}).SmallestP,
      1.0 / 70, 1e-12);
  // Two a side can never reach 0.05.
  EXPECT_NEAR(MannWhitney(std::vector<double>{1, 2}, std::vector<double>{3, 4}).SmallestP, 1.0 / 6,
              1e-12);
  // Ties with many samples: the normal approximation agrees with the exact test's order of
  // magnitude for a clear shift (exact p for 6 v 6 fully separated: 1/924).
  const TRankTest tied = MannWhitney(std::vector<double>{10, 10, 11, 12, 13, 14},
                                     std::vector<double>{1, 2, 3, 4, 5, 5});
  EXPECT_FALSE(tied.Exact);
  EXPECT_LT(tied.PLower, 0.005);
  EXPECT_GT(tied.PLower, 0.0005);
  EXPECT_GT(tied.PHigher, 0.99);
}

}  // namespace
