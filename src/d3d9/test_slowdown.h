// SPDX-License-Identifier: Apache-2.0
// TALUVIC_SLOWDOWN=PERCENT[@ADAPTER], for trying the verdicts against a known change: the
// devices made on that adapter (without one, the CPU device) filter that share of each draw's
// rows once more, work their rates do not count. The CPU device filters them into scratch
// lines it does not store, a Vulkan device draws them again over what they hold.
#pragma once

#include <optional>

#include "d3d9/d3d9_types.h"

struct TestSlowdown {
  double Percent = 0.0;         // above 0
  std::optional<UINT> Adapter;  // none: the CPU device
};

// The setting `text` writes; none when it is null, not a percent above 0 with an optional
// "@" and adapter index after it.
std::optional<TestSlowdown> ParseTestSlowdown(const char* text);

// TALUVIC_SLOWDOWN's setting, read once.
std::optional<TestSlowdown> TestSlowdownSetting();
