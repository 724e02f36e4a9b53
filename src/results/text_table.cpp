// SPDX-License-Identifier: Apache-2.0
#include "text_table.h"

#include <algorithm>
#include <charconv>

#include "report_format.h"

// Turns schedules, runs, intervals and tables into text, and a schedule's text back into rows.
// ScheduleText and ParseScheduleText mirror each other, so what the first writes the second reads
// back, an empty schedule included. The rest only format.
std::string ScheduleText(const std::vector<int32_t>& schedule) {
  std::string text;
  for (const int32_t row : schedule) {
    text += (text.empty() ? "" : ",") + std::to_string(row);
  }
  return text;
}

std::optional<std::vector<int64_t>> ParseScheduleText(const std::string& text) {
  std::vector<int64_t> rows;
  const char* const end = text.data() + text.size();
  for (const char* next = text.data(); next != end;) {
    int64_t row = 0;
    const auto [ptr, ec] = std::from_chars(next, end, row);
    // Only the end, or a comma with something behind it, may follow a number: "1,2," fails at its
    // last comma, and "1,,2" on the next pass, where no digits are found.
    if (ec != std::errc() || (ptr != end && (*ptr != ',' || ptr + 1 == end))) {
      return std::nullopt;
    }
    rows.push_back(row);
    next = ptr == end ? end : ptr + 1;
  }
  return rows;
}

std::string RunText(int32_t radius, int32_t temporal) {
  return "Radius(" + std::to_string(radius) + "," + std::to_string(temporal) + ")";
}

std::string IntervalText(const TInterval& interval, int decimals) {
  return FixedNumber(interval.Low, decimals) + "-" + FixedNumber(interval.High, decimals);
}

std::vector<std::string> TableLines(const std::vector<std::vector<std::string>>& rows,
                                    const std::vector<bool>& right) {
  // Sized by `right`, so no row may have more cells than it; a row may have fewer.
  std::vector<size_t> widths(right.size(), 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], row[c].size());
    }
  }
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string padding(widths[c] - row[c].size(), ' ');
      line += (c == 0 ? "" : "  ") + (right[c] ? padding + row[c] : row[c] + padding);
    }
    // In a line of spaces only, nothing is found and npos + 1 wraps to 0, which erases the whole
    // line.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

std::string Shortened(const std::string& text, size_t width) {
  return text.size() <= width ? text : text.substr(0, width - std::min<size_t>(width, 3)) + "...";
}
