// SPDX-License-Identifier: Apache-2.0
// Reading cpufreq and hwmon under a root directory, so tests can lay out their own.
#include "clocks_and_sensors.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "text_file.h"

namespace {

// An unreadable file and text that is not one whole integer both give nothing, so callers need not
// tell them apart.
std::optional<int64_t> ReadInteger(const std::filesystem::path& path) {
  const std::optional<std::string> text = ReadTextFile(path.string());
  return text ? ParseWholeInteger(*text) : std::nullopt;
}

// The entries of a directory; none when it cannot be listed. Never throws: sysfs entries
// may vanish while they are listed.
std::vector<std::filesystem::path> Entries(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  // The error_code overloads report failure instead of throwing. A directory that cannot be opened
  // skips the loop; a failed increment ends it, and the entries gathered so far are kept.
  for (std::filesystem::directory_iterator entry(directory, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    entries.push_back(entry->path());
  }
  return entries;
}

// "temp1_input" -> temperature "temp1"; clocks too; anything else is not ours.
std::optional<TSensorReading> SensorOfFile(const std::string& device,
                                           const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  constexpr std::string_view kSuffix = "_input";
  // Names such as "temp1_max" and "temp1_label" stop here, before their files are opened.
  if (!name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  const std::string input = name.substr(0, name.size() - kSuffix.size());
  // hwmon gives temperatures in millidegrees Celsius and clocks in Hz.
  TSensorKind kind;
  double scale;
  if (input.starts_with("temp")) {
    kind = TSensorKind::TemperatureCelsius;
    scale = 1e-3;
  } else if (input.starts_with("freq")) {
    kind = TSensorKind::ClockMhz;
    scale = 1e-6;
  } else {
    return std::nullopt;
  }
  const std::optional<int64_t> value = ReadInteger(file);
  if (!value) {
    return std::nullopt;
  }
  // With "45000" in temp1_input the value is 45000 * 1e-3 = 45 degrees; 2000000000 in freq1_input
  // becomes 2000 MHz.
  return TSensorReading{device, input, kind, static_cast<double>(*value) * scale};
}

}  // namespace

const char* SensorKindName(TSensorKind kind) {
  return kind == TSensorKind::TemperatureCelsius ? "temperatureCelsius" : "clockMhz";
}

std::optional<TSensorKind> SensorKindOf(std::string_view name) {
  // Searching by SensorKindName keeps each spelling in one place. A new kind must be added to this
  // list as well, or its name would not be recognised.
  for (const TSensorKind kind : {TSensorKind::TemperatureCelsius, TSensorKind::ClockMhz}) {
    if (name == SensorKindName(kind)) {
      return kind;
    }
  }
  return std::nullopt;
}

std::vector<std::optional<double>> ReadProcessorClocksMhz(int processors,
                                                          const std::string& cpuRoot) {
  std::vector<std::optional<double>> clocks;
  for (int cpu = 0; cpu < processors; ++cpu) {
    const std::optional<int64_t> kilohertz =
        ReadInteger(std::filesystem::path(cpuRoot) / ("cpu" + std::to_string(cpu)) /
                    "cpufreq/scaling_cur_freq");
    // cpufreq gives kHz, so 2000000 becomes 2000 MHz. An unreadable clock still takes a place,
    // which keeps the index equal to the processor number; SampleEvidence pairs two snapshots by
    // that index.
    clocks.push_back(kilohertz ? std::optional<double>(static_cast<double>(*kilohertz) * 1e-3)
                               : std::nullopt);
  }
  return clocks;
}

std::vector<TSensorReading> ReadHwmonSensors(const std::string& hwmonRoot) {
  std::vector<TSensorReading> readings;
  for (const std::filesystem::path& directory : Entries(hwmonRoot)) {
    if (!directory.filename().string().starts_with("hwmon")) {
      continue;
    }
    // A device whose name cannot be read is left out with all its inputs, since a reading is
    // identified by its device.
    std::optional<std::string> device = ReadTextFile((directory / "name").string());
    if (!device) {
      continue;
    }
    // The name file ends in a newline, which would otherwise become part of Device.
    device->erase(std::remove(device->begin(), device->end(), '\n'), device->end());
    for (const std::filesystem::path& file : Entries(directory)) {
      if (std::optional<TSensorReading> reading = SensorOfFile(*device, file)) {
        readings.push_back(std::move(*reading));
      }
    }
  }
  // Directory order is unspecified, so sorting makes the order repeatable. Inputs compare as text:
  // "temp10" comes before "temp2".
  std::sort(readings.begin(), readings.end(), [](const auto& a, const auto& b) {
    return std::tie(a.Device, a.Input) < std::tie(b.Device, b.Input);
  });
  return readings;
}
