// SPDX-License-Identifier: Apache-2.0
// What makes two stored sweeps comparable (the same adapter, frame size and schedule), and
// what the noise of a configuration is learned over: those measured alike as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sweep_result.h"

// What a sweep was measured with besides its shape, each as its record has it (none: not
// recorded): a sweep of shorter samples strays further, one under TALUVIC_SLOWDOWN measured
// more work than it counts, and neither is another's history.
struct TSweepSettings {
  std::optional<double> SampleSeconds;
  std::optional<double> SlowdownPercent;
  std::optional<bool> Verified;
  bool operator==(const TSweepSettings&) const = default;
};

struct TSweepMatch {
  std::string AdapterName;
  std::string AdapterUuid;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::vector<int32_t> Schedule;
  // When given, the settings must be these too (a missing one matches only a missing one).
  std::optional<TSweepSettings> Settings = std::nullopt;
};

// A sweep comparable with `result`, however measured.
TSweepMatch MatchOf(const TSweepResult& result);
// A sweep of `result`'s history: comparable and measured alike.
TSweepMatch HistoryMatchOf(const TSweepResult& result);

// "of Radeon RX 7600 at 720x480 with the tests 1,2,3": what `match` asks for, in words.
std::string MatchWords(const TSweepMatch& match);
