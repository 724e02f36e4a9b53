// SPDX-License-Identifier: Apache-2.0
// The machine a sweep ran on, as result files record it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A fact is empty when the result it was read from lacks it.
struct THostFacts {
  std::optional<std::string> Processor;  // the processor's model name
  std::optional<int64_t> LogicalCores;
  std::optional<int64_t> MemoryBytes;
  std::optional<std::string> Os;      // "Debian GNU/Linux 12 (bookworm)"
  std::optional<std::string> Kernel;  // the running kernel's release
  bool operator==(const THostFacts&) const = default;
};
