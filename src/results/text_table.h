// SPDX-License-Identifier: Apache-2.0
// Plain text tables for a terminal: columns padded to their widest cell, numbers that do
// not depend on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interval.h"

std::string ScheduleText(const std::vector<int32_t>& schedule);  // "1,2,3"
// "1,2,3" as its rows, whatever their range (an empty text has none); none for any other
// text.
std::optional<std::vector<int64_t>> ParseScheduleText(const std::string& text);
std::string RunText(int32_t radius, int32_t temporal);              // "Radius(1,0)"
std::string IntervalText(const TInterval& interval, int decimals);  // "0.95-1.05"

// `rows` (the first is the heading) as lines: the cells of a column padded to the widest,
// numbers (right[column]) to the right, the columns two spaces apart, no trailing spaces.
std::vector<std::string> TableLines(const std::vector<std::vector<std::string>>& rows,
                                    const std::vector<bool>& right);

// `text` cut to `width` characters, "..." marking the cut.
std::string Shortened(const std::string& text, size_t width);
