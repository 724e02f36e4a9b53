// SPDX-License-Identifier: Apache-2.0
// After sweeps repeated in one invocation: each run's median rate over them and the
// median's interval, as text for a terminal.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "sweep_result.h"

// The sweeps share one plan. A run counts in the sweeps that measured it; a run no sweep
// measured has "-".
std::vector<std::string> RepeatSummaryLines(std::span<const TSweepResult> sweeps);
