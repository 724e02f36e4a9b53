// What a kernel resource name says: its family, its temporal radius and, for Test4,
// the parity of the spatial radii it serves ("PS2T1", "PS4EVENT0", "PS4ODDT2").
#pragma once

#include <optional>
#include <string_view>

#include "reference/family.h"

struct KernelIdentity {
  reference::Family Family;
  int TemporalRadius;
  enum class Radii { Any, Even, Odd } SpatialRadii;
};

std::optional<KernelIdentity> ParseKernelName(std::string_view name);

// Whether the kernel computes the centred window for spatial radius r.
bool ServesSpatialRadius(const KernelIdentity& kernel, int r);
