// SPDX-License-Identifier: Apache-2.0
// Picks the adapter a front end was asked for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "d3d9/d3d9.h"

struct AdapterChoice {
  std::optional<UINT> Adapter;  // set when the choice names an adapter
  std::string Error;            // otherwise: why not, in words for the user
};

// Choice: empty for D3DADAPTER_DEFAULT, a decimal index, or a device UUID written
// 8-4-4-4-12 in hexadecimal digits of either case (tells identical cards apart).
AdapterChoice ChooseAdapter(std::span<const D3DADAPTER_IDENTIFIER9> adapters,
                            std::string_view choice);

// The identifiers of every adapter, in adapter order.
std::vector<D3DADAPTER_IDENTIFIER9> GetAdapterIdentifiers(IDirect3D9& d3d);

// The first adapter of `kind`.
std::optional<UINT> FirstAdapterOfKind(IDirect3D9& d3d, D3DADAPTERKIND kind);
// The first adapter that runs on Vulkan: any but the CPU device.
std::optional<UINT> FirstVulkanAdapter(IDirect3D9& d3d);

std::string FormatUuid(const std::array<std::uint8_t, 16>& uuid);
std::optional<std::array<std::uint8_t, 16>> ParseUuid(std::string_view text);

// "discrete", "integrated", "virtual", "processor" (the CPU device) or "cpu".
std::string_view AdapterKindName(D3DADAPTERKIND kind);

// The CPU device or a Vulkan CPU implementation: its rates are not a GPU's, and the
// terminal says so.
inline bool IsCpuAdapter(const D3DADAPTER_IDENTIFIER9& identifier) {
  return identifier.Kind == D3DADAPTERKIND::Processor || identifier.Kind == D3DADAPTERKIND::Cpu;
}

// What the front ends say when the chosen adapter is not a GPU.
std::string NotAGpuNote(const D3DADAPTER_IDENTIFIER9& identifier);
// What the front ends say, once, when Vulkan lists no adapter at all; empty otherwise.
std::string NoVulkanNote(IDirect3D9& d3d);

// One line per adapter, "<index> <name> (<kind>, <uuid>)", the default marked with
// " [default]"; then one line per device left out, "left out: <name>: <reason>".
std::vector<std::string> FormatAdapterList(IDirect3D9& d3d);
