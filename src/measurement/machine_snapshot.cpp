// SPDX-License-Identifier: Apache-2.0
// Reading the process's clocks, /proc and /sys into one snapshot.
#include "machine_snapshot.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "cpu_pressure.h"
#include "text_file.h"

namespace {

double ClockSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

TMachineSnapshot TakeMachineSnapshot(const TMachinePaths& paths) {
  TMachineSnapshot snapshot;
  // The two clocks are read next to each other, ahead of the slower file reads, so that their
  // differences between two snapshots span nearly the same interval.
  snapshot.WallSeconds = ClockSeconds(CLOCK_MONOTONIC);
  snapshot.ProcessCpuSeconds = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  if (const std::optional<std::string> text = ReadTextFile(paths.ProcStat)) {
    snapshot.Machine = ParseProcStat(*text, static_cast<double>(sysconf(_SC_CLK_TCK)));
  }
  if (const std::optional<std::string> text = ReadTextFile(paths.CpuPressure)) {
    snapshot.PressureStallSeconds = ParseCpuPressureStall(*text);
  }
  // Configured processors, not just those online, so one that is offline keeps its place in the
  // list. sysconf gives -1 when it cannot tell, which becomes an empty list.
  const long processors = sysconf(_SC_NPROCESSORS_CONF);
  snapshot.ProcessorClocksMhz =
      ReadProcessorClocksMhz(static_cast<int>(std::max(0L, processors)), paths.CpuRoot);
  snapshot.Sensors = ReadHwmonSensors(paths.HwmonRoot);
  return snapshot;
}
