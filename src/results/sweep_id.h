// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "sweep_result.h"

// The id of a sweep measured before sweeps had one (read from an older result file or store): a
// name-based UUID (version 5) of what the sweep measured (its start and length, frame size,
// schedule, adapter, host and every sample), so that the same stored sweep gets the same id
// wherever and whenever it is pushed, and two sweeps never share one.
std::string StableSweepId(const TSweepResult& result);
