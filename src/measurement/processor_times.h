// SPDX-License-Identifier: Apache-2.0
// The whole machine's processor time, from the first line of /proc/stat.
#pragma once

#include <optional>
#include <string_view>

// Summed over every processor since boot, in seconds.
struct TProcessorTimes {
  double BusySeconds = 0.0;   // user, nice, system, irq, softirq and steal
  double TotalSeconds = 0.0;  // busy, idle and iowait
};

// From /proc/stat text, whose times count `ticksPerSecond` (USER_HZ) ticks a second; nothing
// when the "cpu " line is missing or has fewer than its first four fields. Steal counts as
// busy: on a virtual machine it is the processor time other guests took.
std::optional<TProcessorTimes> ParseProcStat(std::string_view text, double ticksPerSecond);
