// SPDX-License-Identifier: Apache-2.0
// Whole small files of /proc and /sys as text, or nothing when they cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> ReadTextFile(const std::string& path);

// The whole text as one decimal integer, blanks and a final newline allowed around it
// ("2000000\n" from cpufreq, "45000\n" from hwmon); nothing for anything else.
std::optional<int64_t> ParseWholeInteger(std::string_view text);
