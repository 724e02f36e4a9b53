// SPDX-License-Identifier: Apache-2.0
// The trust line's wording over a sweep's runs.
#include <gtest/gtest.h>

#include "trust_summary.h"

namespace {

// The first field is fixed at 100, so low and high read as percentages of it: 98.5 lies 1.5%
// below. An empty other or speed stands for a run without that measurement.
TRunTrust Trust(double low, double high, std::optional<double> other, std::optional<double> speed) {
  return {100.0, {low, high}, other, speed};
}

// Whole lines are compared, so rounding, the singular "1 run" and the optional speed clause are
// all pinned.
TEST(TrustSummary, Cases) {
  struct Case {
    const char* Name;
    std::vector<TRunTrust> Runs;
    const char* Line;
  };
  // In the slowed case the shares 0.02 and 0.0 do not count as busy; 0.30 and 0.40 average 35%,
  // and speeds 84 and 80 centre on 82, 18% under the fastest run's 100. With every run busy, the
  // middle speed 90 against 100 gives 10%.
  const Case cases[] = {
      {"no run", {}, ""},
      {"steady",
       {Trust(98.5, 100.0, 0.01, 100.0), Trust(99.0, 101.2, 0.0, 101.0)},
       "steady: every rate within \u00b12%"},
      // The floors alone give every run an interval of about 12.5% either side.
      {"steady up to the floors' interval",
       {Trust(88.0, 112.0, 0.0, 100.0)},
       "steady: every rate within \u00b112%"},
      {"wider than the floors' interval with no other process",
       {Trust(88.0, 112.0, 0.0, 100.0), Trust(87.0, 113.0, 0.05, 100.0)},
       "unsteady: rates within \u00b113% though no other process was busy"},
      {"steadier than 1%",
       {Trust(99.9, 100.0, std::nullopt, std::nullopt)},
       "steady: every rate within \u00b11%"},
      {"busy, and the machine slowed",
       {Trust(99.0, 100.0, 0.02, 100.0), Trust(99.0, 100.0, 0.30, 84.0),
        Trust(99.0, 100.0, 0.40, 80.0), Trust(99.0, 100.0, 0.0, 100.0)},
       "the machine was busy during 2 runs (other processes used 35% of the processor; its "
       "speed fell 18%): these rates may be low"},
      {"every run busy, speed against the fastest",
       {Trust(99.0, 100.0, 0.2, 100.0), Trust(99.0, 100.0, 0.2, 90.0),
        Trust(99.0, 100.0, 0.2, 80.0)},
       "the machine was busy during 3 runs (other processes used 20% of the processor; its "
       "speed fell 10%): these rates may be low"},
      {"busy without a calibration",
       {Trust(99.0, 100.0, 0.5, std::nullopt), Trust(99.0, 100.0, 0.0, std::nullopt)},
       "the machine was busy during 1 run (other processes used 50% of the processor): these "
       "rates may be low"},
  };
  for (const Case& c : cases) {
    // A mismatch does not end the loop, so the name tells which row failed.
    EXPECT_EQ(TrustSummary(c.Runs), c.Line) << c.Name;
  }
}

}  // namespace
