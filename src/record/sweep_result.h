// SPDX-License-Identifier: Apache-2.0
// The record of a sweep: what the controller fills in as the sweep runs (the plan, the
// facts of the adapter and host at Start, what each run came to) and what every output
// reads: the report, the chart, the result file, the store, the comparison. A record read
// back from a file or the store lacks what that file lacked; scores and the sweep's error
// are always derived from the runs, never kept beside them.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter_facts.h"
#include "adapter_limits.h"
#include "host_facts.h"
#include "run_result.h"
#include "sweep_plan.h"

// The version of the result this program writes. Version 1's frames were empty, so its
// rates measured other work; from version 2 on the work is the same (3 added what the
// machine did, 4 the bands of each run's draw, 5 where each sample's time went, 6 the
// adapter's own limits, 7 the sweep measured with it on another adapter), and results compare
// across those versions.
inline constexpr int32_t kResultSchemaVersion = 7;
inline constexpr int32_t kSameWorkSchemaVersion = 2;

enum class TSweepStatus {
  Running,
  Complete,  // every run measured
  Stopped,   // the user stopped it
  // A run failed or gave wrong output; the sweep stopped there, unless the run lost the
  // device and a new one took the runs after it.
  Failed,
};

struct TSweepResult {
  TSweepResult(TSweepPlan plan, int32_t frameWidth, int32_t frameHeight);

  int32_t SchemaVersion = kResultSchemaVersion;
  // A random UUID given at Start, "3f2b...-...": the same sweep wherever it is stored or
  // sent. Empty in a result file of a version before 3; the store gives such a sweep one.
  std::string Id;
  std::string Program;  // the front end that measured: "taluvic" or "taluvic-cli"
  std::string Version;  // the program's
  // The executable's build ID: sweeps with the same one ran the same code. Absent from
  // results written before it was kept, or by an executable linked without one.
  std::optional<std::string> Build;
  // TALUVIC_SLOWDOWN's percent when the sweep's adapter measured under it: its rates
  // are of that much more work than they count.
  std::optional<double> SlowdownPercent;
  // The Id of the sweep measured at the same time on the other adapter of a pair, their
  // frames interleaved (taluvic-cli --versus); none for a sweep measured alone.
  std::optional<std::string> VersusId;
  TSweepPlan Plan;
  int32_t FrameWidth;
  int32_t FrameHeight;
  TAdapterFacts Adapter;
  // Measured before the first run where the device has a clock of its own; absent from a
  // result written before limits were kept.
  std::optional<TAdapterLimits> Limits;
  std::optional<THostFacts> Host;
  std::optional<double> SampleSeconds;
  std::optional<bool> Verified;  // each run's output is checked before it is timed
  std::optional<std::chrono::system_clock::time_point> StartTime;
  std::optional<double> DurationSeconds;  // from the start to the end of the sweep, once ended
  TSweepStatus Status = TSweepStatus::Running;
  std::vector<TRunResult> Runs;  // by run index
  bool operator==(const TSweepResult&) const = default;

  std::string SizeText() const;  // "720x480"
  const TRunResult& Run(const TRunKey& key) const { return Runs[Plan.Index(key)]; }
  // The run that failed or gave wrong output and so ended the sweep; else the first run
  // that lost the device; else null.
  const TRunResult* Failure() const;
  bool AnyMeasured() const;

  // A block's score is the sum of its runs' shares in the order r = 1..4; a test's total is
  // the sum of its unrounded block scores in the order t = 0..2. Both only once complete.
  bool BlockComplete(int32_t testPos, int32_t temporal) const;
  double BlockScore(int32_t testPos, int32_t temporal) const;
  bool TestComplete(int32_t testPos) const;
  double TotalScore(int32_t testPos) const;
  // A measured run's rate in candidate samples weighed per second.
  double CandidatesPerSecond(const TRunKey& key) const;
};

const char* SweepStatusName(TSweepStatus status);  // "running", "complete", ...
// The status of a name SweepStatusName gives; none for another name.
std::optional<TSweepStatus> SweepStatusOf(std::string_view name);
