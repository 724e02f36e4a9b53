// SPDX-License-Identifier: Apache-2.0
// What makes two stored sweeps comparable, and what the noise of a configuration is
// learned over: the same adapter, frame size and schedule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sweep_result.h"

struct TSweepMatch {
  std::string AdapterName;
  std::string AdapterUuid;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  std::vector<int32_t> Schedule;
};

TSweepMatch MatchOf(const TSweepResult& result);

// "of Radeon RX 7600 at 720x480 with the tests 1,2,3": what `match` asks for, in words.
std::string MatchWords(const TSweepMatch& match);
