// SPDX-License-Identifier: Apache-2.0
#include "phase_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/test_catalogue.h"

namespace {

struct TRunPhases {
  std::vector<double> SampleSeconds;
  std::vector<TPhaseTimes> Phases;
};

// A sweep of one test whose first runs have the given samples (seconds each) and phases.
TSweepResult SweepWith(const std::vector<TRunPhases>& runs) {
  TSweepResult sweep(TSweepPlan({1}), 720, 480);
  for (size_t r = 0; r < runs.size(); ++r) {
    TRunResult& run = sweep.Runs[r];
    run.Status = TRunStatus::Measured;
    for (size_t k = 0; k < runs[r].SampleSeconds.size(); ++k) {
      run.Samples[k] = {10, runs[r].SampleSeconds[k]};
    }
    run.SamplesDone = static_cast<int32_t>(runs[r].SampleSeconds.size());
    run.Phases = runs[r].Phases;
  }
  return sweep;
}

TEST(PhaseSummary, SaysWhereTheSweepsTimeWentInWholePercentsThatSumToAHundred) {
  struct Case {
    const char* What;
    std::vector<TRunPhases> Runs;
    std::string Line;
  };
  const std::vector<Case> cases = {
      {"no run has phases", {{{1.0}, {}}}, ""},
      {"one sample",
       {{{1.0}, {{2, 0.1, 0.012, 0.071, 0.009}}}},
       "where the time goes: filter 71%, upload 12%, read-back 9%, host 8%"},
      // Thirds of 100 round down to 33 each; the point left goes to the largest remainder.
      {"shares that round down",
       {{{1.0}, {{1, 0.3, 0.1, 0.1, 0.1}}}},
       "where the time goes: filter 34%, upload 33%, read-back 33%, host 0%"},
      // A run whose samples took three seconds weighs three times one whose took one,
      // whatever the time of the passes that timed their phases; a sample with no passes
      // after it counts with the run's.
      {"runs weighed by their samples' time",
       {{{2.0, 1.0}, {{1, 0.5, 0.0, 0.5, 0.0}, {0, 0.0, 0.0, 0.0, 0.0}}},
        {{1.0}, {{4, 0.2, 0.2, 0.0, 0.0}}}},
       "where the time goes: filter 75%, upload 25%, read-back 0%, host 0%"},
      // The device's clock ran past the host's: the host had no share, not a negative one.
      {"device time beyond the wall time",
       {{{1.0}, {{1, 0.1, 0.0, 0.11, 0.0}}}},
       "where the time goes: filter 100%, upload 0%, read-back 0%, host 0%"},
      {"phases of a sample not kept count for nothing",
       {{{1.0}, {{1, 0.1, 0.0, 0.1, 0.0}, {1, 0.1, 0.1, 0.0, 0.0}}}},
       "where the time goes: filter 100%, upload 0%, read-back 0%, host 0%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhaseSharesLine(SweepWith(c.Runs)), c.Line) << c.What;
  }
}

}  // namespace
