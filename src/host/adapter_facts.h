// SPDX-License-Identifier: Apache-2.0
// The adapter a sweep ran on, as its result records it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "d3d9/d3d9_types.h"

// Name and UUID are always known; a result of an older version may lack the rest.
struct TAdapterFacts {
  std::optional<int64_t> Index;  // in the order the program listed the adapters
  std::string Name;
  std::optional<std::string> Type;  // "discrete", "integrated", "processor", ...
  std::optional<int64_t> VendorId;
  std::optional<int64_t> DeviceId;
  std::optional<std::string> DriverName;
  std::optional<std::string> DriverVersion;
  std::optional<std::string> ApiVersion;
  std::string Uuid;  // 8-4-4-4-12 hexadecimal digits
  bool operator==(const TAdapterFacts&) const = default;
};

TAdapterFacts AdapterFactsOf(UINT index, const D3DADAPTER_IDENTIFIER9& identifier);
