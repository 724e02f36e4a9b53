// SPDX-License-Identifier: Apache-2.0
#include "clock.h"

#include <chrono>
#include <thread>

// Reads steady_clock in nanoseconds, so a Counter difference divided by Frequency gives seconds:
// 2,500,000 / 1,000,000,000 is 0.0025 s.
int64_t TSteadyClock::Counter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t TSteadyClock::Frequency() {
  return 1'000'000'000;
}

void TSteadyClock::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
