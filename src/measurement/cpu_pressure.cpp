// SPDX-License-Identifier: Apache-2.0
// Parsing the "some" total of /proc/pressure/cpu.
#include "cpu_pressure.h"

#include <charconv>
#include <cstdint>

std::optional<double> ParseCpuPressureStall(std::string_view text) {
  if (!text.starts_with("some ")) {
    return std::nullopt;
  }
  // Only the first line is searched, so the total of a later "full" line is never taken for this
  // one.
  const std::string_view line = text.substr(0, text.find('\n'));
  const size_t key = line.find(" total=");
  if (key == std::string_view::npos) {
    return std::nullopt;
  }
  const char* const begin = line.data() + key + 7;
  const char* const end = line.data() + line.size();
  uint64_t microseconds = 0;
  const auto [next, error] = std::from_chars(begin, end, microseconds);
  // The number must end at a space or the line's end: "total=2500000" gives 2.5 seconds,
  // "total=25x" nothing.
  if (error != std::errc() || next == begin || (next < end && *next != ' ')) {
    return std::nullopt;
  }
  return static_cast<double>(microseconds) * 1e-6;
}
