// SPDX-License-Identifier: Apache-2.0
// The result files the results tests start from.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "read_result_file.h"
#include "sweep_line.h"

inline std::string FixturePath(const char* name) {
  return std::string(TALUVIC_RESULTS_FIXTURES "/") + name;
}

inline std::string FixtureText(const char* name) {
  std::ifstream file(FixturePath(name), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline TSweepResult Fixture(const char* name) {
  TResultRead read = ReadResultFile(FixturePath(name));
  EXPECT_TRUE(read.Result) << read.Error;
  return read.Result ? std::move(*read.Result) : TSweepResult(TSweepPlan(), 1, 1);
}

// `count` copies of a fixture as different sweeps: copy k starts `first` + k minutes after
// the fixture.
inline std::vector<TSweepResult> FixtureSweeps(const char* name, int count, int first = 0) {
  std::vector<TSweepResult> sweeps;
  const TSweepResult fixture = Fixture(name);
  for (int k = first; k < first + count; ++k) {
    TSweepResult sweep = fixture;
    sweep.StartTime = fixture.StartTime.value_or(std::chrono::system_clock::time_point()) +
                      std::chrono::minutes(k);
    sweeps.push_back(sweep);
  }
  return sweeps;
}

// A whole test of real sweeps of this machine, each sample's length made up to give its
// real rate.
inline TSweepResult RealSweep(const std::vector<std::vector<double>>& runs, double scale = 1.0,
                              std::optional<double> calibration = std::nullopt) {
  TSweepResult sweep(TSweepPlan({2}), 180, 120);
  for (size_t index = 0; index < runs.size(); ++index) {
    TRunResult& run = sweep.Runs[index];
    run.Status = TRunStatus::Measured;
    for (size_t k = 0; k < runs[index].size(); ++k) {
      const double rate = runs[index][k] * scale;
      const int32_t frames = static_cast<int32_t>(std::lround(rate * 100.0));
      run.Samples[k] = {frames, frames / rate};
      run.Rate = std::max(run.Rate, run.Samples[k].Rate());
    }
    run.SamplesDone = kSamplesPerRun;
    if (calibration) {
      run.Calibration = TCalibration{.StepsPerSecond = *calibration};
    }
  }
  sweep.Status = TSweepStatus::Complete;
  return sweep;
}

// A line's rounded totals, without the tests' names.
inline std::vector<std::optional<int64_t>> RoundedTotals(const TSweepLine& line) {
  std::vector<std::optional<int64_t>> totals;
  for (const TLineTotal& total : line.Totals) {
    totals.push_back(total.Total);
  }
  return totals;
}
