// SPDX-License-Identifier: Apache-2.0
// Parsing the aggregate "cpu" line of /proc/stat.
#include "processor_times.h"

#include <array>
#include <charconv>
#include <cstdint>

std::optional<TProcessorTimes> ParseProcStat(std::string_view text, double ticksPerSecond) {
  // The space matters: it admits the aggregate line and refuses "cpu0".
  if (!text.starts_with("cpu ") || ticksPerSecond <= 0.0) {
    return std::nullopt;
  }
  const std::string_view line = text.substr(0, text.find('\n'));
  // user nice system idle iowait irq softirq steal; guest time is already inside user.
  std::array<uint64_t, 8> fields{};
  size_t count = 0;
  const char* position = line.data() + 4;
  const char* const end = line.data() + line.size();
  while (count < fields.size()) {
    while (position < end && *position == ' ') {
      ++position;
    }
    if (position == end) {
      break;
    }
    const auto [next, error] = std::from_chars(position, end, fields[count]);
    // A field must end at a space or the line's end; one malformed field discards the whole line.
    if (error != std::errc() || (next < end && *next != ' ')) {
      return std::nullopt;
    }
    position = next;
    ++count;
  }
  // Fields after the fourth may be absent and then count as zero.
  if (count < 4) {
    return std::nullopt;
  }
  // For "cpu  100 0 50 800 50 0 0 0" at 100 ticks a second, idle is 850 and busy 150: 1.5 busy
  // seconds of 10.
  const uint64_t idle = fields[3] + fields[4];
  const uint64_t busy = fields[0] + fields[1] + fields[2] + fields[5] + fields[6] + fields[7];
  return TProcessorTimes{static_cast<double>(busy) / ticksPerSecond,
                         static_cast<double>(busy + idle) / ticksPerSecond};
}
