// SPDX-License-Identifier: Apache-2.0
// Processor clocks from cpufreq and device clocks and temperatures from hwmon, where the
// platform exposes them (virtual machines and many containers expose neither).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TSensorKind { TemperatureCelsius, ClockMhz };

struct TSensorReading {
  std::string Device;  // the hwmon device's name: "amdgpu", "coretemp"
  std::string Input;   // its input: "temp1", "freq1"
  TSensorKind Kind = TSensorKind::TemperatureCelsius;
  double Value = 0.0;  // in the kind's unit

  bool operator==(const TSensorReading&) const = default;
};

// "temperatureCelsius", "clockMhz": the kind with its unit, as results name it.
const char* SensorKindName(TSensorKind kind);
// The kind of a name SensorKindName gives; none for another name.
std::optional<TSensorKind> SensorKindOf(std::string_view name);

// Each processor's current clock in MHz from <cpuRoot>/cpu<N>/cpufreq/scaling_cur_freq, by
// processor number; a processor without a readable clock is nothing.
std::vector<std::optional<double>> ReadProcessorClocksMhz(int processors,
                                                          const std::string& cpuRoot);

// Every temperature and clock input of every <hwmonRoot>/hwmon<N>, ordered by device and
// input; inputs that cannot be read are left out.
std::vector<TSensorReading> ReadHwmonSensors(const std::string& hwmonRoot);
