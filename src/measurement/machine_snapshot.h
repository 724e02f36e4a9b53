// SPDX-License-Identifier: Apache-2.0
// What the machine was doing at one moment, read before and after each timed sample.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "clocks_and_sensors.h"
#include "processor_times.h"

struct TMachineSnapshot {
  double WallSeconds = 0.0;                    // steady clock, from an arbitrary origin
  double ProcessCpuSeconds = 0.0;              // this process's processor time, every thread
  std::optional<TProcessorTimes> Machine;      // /proc/stat
  std::optional<double> PressureStallSeconds;  // /proc/pressure/cpu "some" total
  std::vector<std::optional<double>> ProcessorClocksMhz;  // by processor
  std::vector<TSensorReading> Sensors;                    // hwmon
};

// Where the snapshot reads; tests point it at their own files.
struct TMachinePaths {
  std::string ProcStat = "/proc/stat";
  std::string CpuPressure = "/proc/pressure/cpu";
  std::string CpuRoot = "/sys/devices/system/cpu";
  std::string HwmonRoot = "/sys/class/hwmon";
};

// A few file reads: cheap enough to take around every sample. What cannot be read stays
// empty.
TMachineSnapshot TakeMachineSnapshot(const TMachinePaths& paths = {});
