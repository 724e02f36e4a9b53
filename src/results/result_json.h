// SPDX-License-Identifier: Apache-2.0
// The result file: a sweep's record as JSON and back, every schema version this program
// reads (1 and 2). Numbers are JSON numbers, whatever the locale. Reading checks every
// field (its type, its range, the tests and runs against the plan), so that a record read
// is one this program could have written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sweep_result.h"

// Schema 2: the program, the sweep's status, start and duration, its frame size, sample
// length and schedule, whether runs were checked, the adapter and its driver, the host;
// per test every run with its status, its rate, samples and candidate samples per second
// when measured, its check when checked and its error when it failed; the block scores
// and the total of what completed. A record read from a schema 1 file is written as
// schema 1. A field the record lacks is left out.
std::string ResultToJson(const TSweepResult& result);

struct TResultRead {
  std::optional<TSweepResult> Result;
  std::string Error;  // when Result is empty: what is wrong, in words for the user
};

TResultRead ResultFromJson(std::string_view json);
