// SPDX-License-Identifier: Apache-2.0
// The tests as people name them, Test1 to Test4, beside the catalogue rows (from 0) that
// scripts give: Test2 is row 1. A list of tests is of names or of rows, never both, so
// that "2" never has to be guessed at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "Test2": the row's family, as test_catalogue.def names it.
std::string TestName(int32_t row);

// "Test2,Test4"
std::string TestNamesText(const std::vector<int32_t>& rows);

struct TTestList {
  std::vector<int32_t> Rows;
  std::string Error;  // why the text is not a list, in a few words; empty when it is
};

// "Test2,Test4" (in any case) or "1,3": comma-separated, each test once, at least one.
TTestList ParseTestList(std::string_view text);
