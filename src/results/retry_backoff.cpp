// SPDX-License-Identifier: Apache-2.0
#include "retry_backoff.h"

#include <algorithm>
#include <thread>

// Keeps the current length between calls: a pause is drawn from it, checked against the deadline
// and slept, and only then is the length doubled.
TBackoff::TBackoff(std::chrono::milliseconds first, std::chrono::milliseconds longest)
    : FLength(first), FLongest(longest), FRandom(std::random_device{}()) {}

bool TBackoff::Pause(std::chrono::steady_clock::time_point deadline) {
  std::uniform_int_distribution<int64_t> share(FLength.count() / 2, FLength.count());
  const std::chrono::milliseconds pause(share(FRandom));
  if (std::chrono::steady_clock::now() + pause > deadline) {
    return false;
  }
  std::this_thread::sleep_for(pause);
  // With 100 ms first and 300 ms longest, the lengths run 100, 200, 300, 300.
  FLength = std::min(FLength * 2, FLongest);
  return true;
}
