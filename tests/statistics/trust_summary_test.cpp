// SPDX-License-Identifier: Apache-2.0
// The trust line's wording over a sweep's runs.
#include <gtest/gtest.h>

#include "trust_summary.h"

namespace {

// Every run's rate is fixed at 100, so the bounds read directly as percentages: 95.0 to 105.0 is
// 5% either way. `other` is a fraction, 0.30 being reported as 30%, and `speed` matters only
// relative to the other runs' speeds; std::nullopt leaves either one unmeasured.
TRunTrust Trust(double low, double high, std::optional<double> other, std::optional<double> speed) {
  return {100.0, {low, high}, other, speed};
}

TEST(TrustSummary, Cases) {
  struct Case {
    const char* Name;
    std::vector<TRunTrust> Runs;
    const char* Line;
  };
  // Shares of 0.05 and below leave a run counted as not busy, while 0.2 and above make it busy.
  // Busy runs are summarised together: shares 0.30 and 0.40 give 35%, and speeds 84 and 80 centre
  // on 82, 18% under the fastest run's 100. With no speeds, that clause is dropped.
  const Case cases[] = {
      {"no run", {}, ""},
      {"steady",
       {Trust(98.5, 100.0, 0.01, 100.0), Trust(99.0, 101.2, 0.0, 101.0)},
       "steady: every rate within \u00b12%"},
      {"steady up to 5%", {Trust(95.0, 105.0, 0.0, 100.0)}, "steady: every rate within \u00b15%"},
      {"wider than 5% with no other process",
       {Trust(95.0, 105.0, 0.0, 100.0), Trust(80.0, 120.5, 0.05, 100.0)},
       "unsteady: rates within \u00b121% though no other process was busy"},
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
    // The whole sentence is compared, so a change in wording, plural or rounding fails here.
    EXPECT_EQ(TrustSummary(c.Runs), c.Line) << c.Name;
  }
}

}  // namespace
