// A sweep's results: the plan, what each run came to, and the scores derived from them.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "run_result.h"
#include "sweep_plan.h"

enum class TSweepStatus {
  Running,
  Complete,  // every run measured
  Stopped,   // the user stopped it
  Failed,    // a run failed or gave wrong output; the sweep stopped there
};

struct TSweepResult {
  TSweepResult(TSweepPlan plan, int32_t frameWidth, int32_t frameHeight, std::string sizeText,
               std::string adapterDescription);

  TSweepPlan Plan;
  int32_t FrameWidth;
  int32_t FrameHeight;
  std::string SizeText;  // as the user chose it: "720x480"
  std::string AdapterDescription;
  TSweepStatus Status = TSweepStatus::Running;
  bool Verified = true;  // each run's output is checked before it is timed
  std::chrono::system_clock::time_point StartTime{};
  double DurationSeconds = 0.0;  // from the start to the end of the sweep, once ended
  std::vector<TRunResult> Runs;  // by run index

  const TRunResult& Run(const TRunKey& key) const { return Runs[Plan.Index(key)]; }
  // The run that failed or gave wrong output, or null.
  const TRunResult* Failure() const;

  // A block's score is the sum of its runs' shares in the order r = 1..4; a test's total is
  // the sum of its unrounded block scores in the order t = 0..2. Both only once complete.
  bool BlockComplete(int32_t testPos, int32_t temporal) const;
  double BlockScore(int32_t testPos, int32_t temporal) const;
  bool TestComplete(int32_t testPos) const;
  double TotalScore(int32_t testPos) const;
};

const char* SweepStatusName(TSweepStatus status);  // "running", "complete", ...
