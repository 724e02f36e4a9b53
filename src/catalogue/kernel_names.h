// SPDX-License-Identifier: Apache-2.0
// The kernel resources' names: which kernel a run of a test uses, and what a name says
// (its family, its temporal radius and, for Test4, the parity of the spatial radii it
// serves: "PS2T1", "PS4EVENT0", "PS4ODDT2").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/test_catalogue.h"

// "PS2T1", or for mode 1 "PS4ODDT1" / "PS4EVENT1" by the parity of r.
std::string KernelName(const TTestInfo& test, int32_t radius, int32_t temporal);

struct KernelIdentity {
  TKernelFamily Family;
  int TemporalRadius;
  enum class Radii { Any, Even, Odd } SpatialRadii;
};

// Any name the catalogue gives a kernel, whether or not the program carries it.
std::optional<KernelIdentity> ParseKernelName(std::string_view name);

// Whether the kernel computes the centred window for spatial radius r.
bool ServesSpatialRadius(const KernelIdentity& kernel, int r);
