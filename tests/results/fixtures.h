// SPDX-License-Identifier: Apache-2.0
// The result files the results tests start from.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "read_result_file.h"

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
