// SPDX-License-Identifier: Apache-2.0
// The checks every reader of a result applies (the JSON codec and the store alike), so
// that what reaches a report, a chart or a comparison is a sweep this program could have
// measured: known tests in a known order, each run of the plan exactly once, rates and
// samples within their ranges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sweep_result.h"

// How far, relative to it, a rate may be from the frames over seconds it was worked out
// from: text written and read back, or a division done again, changes it this much.
inline constexpr double kRateRounding = 1e-9;

// Up to 2^53 a double holds every whole number exactly: the bound of the whole numbers a
// result file carries (rounded scores, byte counts).
inline constexpr int64_t kLargestExactWhole = int64_t{1} << 53;

// Why a result of schema `version` cannot be read ("it is of result schema 99, ..."), or
// empty.
std::string SchemaProblem(int32_t version);

// Why `rows` is not a schedule (no test, a row the catalogue lacks, a row twice), or empty.
std::string ScheduleProblem(const std::vector<int64_t>& rows);

// Why test `testPos` of a result, read as `name` of catalogue row `row`, is not the plan's,
// or empty.
std::string TestProblem(const TSweepPlan& plan, int32_t testPos, int64_t row,
                        const std::string& name);

// Fills in the runs of one test as they are read, in any order; each (r, t) of the plan
// exactly once.
class TRunPlacer {
 public:
  explicit TRunPlacer(TSweepResult& result) : FResult(result), FPlaced(result.Runs.size()) {}

  // Why the run cannot go there (r or t out of range, read before), or empty once it is in.
  std::string Place(int32_t testPos, int64_t r, int64_t t, TRunResult run);
  // Why test `testPos` is not whole: which run it lacks, or empty.
  std::string Missing(int32_t testPos) const;

 private:
  TSweepResult& FResult;
  std::vector<bool> FPlaced;  // by run index
};

// Why a result read whole is not one this program could have measured: a value out of its
// range, a run whose status and figures disagree, a complete sweep with a run not measured.
// Empty when it is sound; otherwise words that follow "not a taluvic result: ".
std::string ResultProblem(const TSweepResult& result);

// A run of `key` in words for a message: "run r=2 t=1 of Test3 Ver.110227B".
std::string RunName(const TSweepPlan& plan, const TRunKey& key);
