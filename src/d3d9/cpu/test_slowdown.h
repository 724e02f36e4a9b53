// SPDX-License-Identifier: Apache-2.0
// TALUVIC_SLOWDOWN=PERCENT, for trying the verdicts against a known change: the CPU device
// filters that share of each pass's rows once more, into scratch lines it does not store.
#pragma once

#include <optional>

// The percent, read once; none when the variable is unset, not a number or not above 0.
std::optional<double> TestSlowdownPercent();
