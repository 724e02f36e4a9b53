// SPDX-License-Identifier: Apache-2.0
// How long tasks waited for a processor, from /proc/pressure/cpu (Linux 4.20 and later).
#pragma once

#include <optional>
#include <string_view>

// The "some" line's total: seconds during which at least one runnable task waited for a
// processor, since boot. Nothing when the line or its total is missing or malformed.
std::optional<double> ParseCpuPressureStall(std::string_view text);
