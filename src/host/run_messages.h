// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>

// The worker's two messages to the controller. The values are the event types
// the controller receives; the parameter is the posting worker's thread id.
enum TRunMessage : int {
  WM_RUNFINISHED = 0x8100,
  WM_RUNSTOPPED = 0x8101,
};

using TRunMessagePoster = std::function<void(TRunMessage message, uint64_t threadId)>;
