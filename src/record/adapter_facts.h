// SPDX-License-Identifier: Apache-2.0
// The adapter a sweep ran on, as its result records it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TAdapterKind {
  Discrete,
  Integrated,
  Virtual,
  Processor,  // the CPU device
  Cpu,        // a Vulkan implementation on the processor
  Other,
};

// Name and UUID are always known; a result of an older version may lack the rest.
struct TAdapterFacts {
  std::optional<int64_t> Index;  // in the order the program listed the adapters
  std::string Name;
  std::optional<TAdapterKind> Kind;
  std::optional<int64_t> VendorId;
  std::optional<int64_t> DeviceId;
  std::optional<std::string> DriverName;
  std::optional<std::string> DriverVersion;
  std::optional<std::string> ApiVersion;
  std::string Uuid;  // 8-4-4-4-12 hexadecimal digits
  // The host's clock the device's own time can be read against ("CLOCK_MONOTONIC"), or
  // "none"; unknown in a result older than the adapters' limits.
  std::optional<std::string> HostClock;
  bool operator==(const TAdapterFacts&) const = default;
};

// The kind's name in result files and stores: "discrete", "integrated", "virtual",
// "processor", "cpu" or "other".
const char* AdapterKindName(TAdapterKind kind);
// The kind of a name AdapterKindName gives; none for another name.
std::optional<TAdapterKind> AdapterKindOf(std::string_view name);
// The name of a kind that may be unknown, as files and stores hold it: none for none.
std::optional<std::string> AdapterKindText(const std::optional<TAdapterKind>& kind);
