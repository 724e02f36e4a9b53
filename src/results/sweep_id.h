// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "sweep_result.h"

// The id of a sweep measured before sweeps had one (read from an older result file or store): a
// name-based UUID (version 5) of what the sweep measured (its start and length, frame size,
// schedule, adapter, host and every sample), so that the same stored sweep gets the same id
// wherever and whenever it is pushed, and two sweeps never share one.
std::string StableSweepId(const TSweepResult& result);

// "3f2b9a1c-...": a UUID, 8-4-4-4-12 hexadecimal digits, in lower case as both stores keep
// ids; IsUuid takes its digits in either case, as a result file may write them.
bool IsSweepId(const std::string& text);
bool IsSweepIdPrefix(const std::string& text);  // the start of one, or all of it
bool IsUuid(const std::string& text);

// "{a,b}": sweep ids as an array a PostgreSQL server reads (UUIDs need no quotes).
std::string SweepIdArray(const std::vector<std::string>& ids);
