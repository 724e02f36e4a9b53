// SPDX-License-Identifier: Apache-2.0
// Pauses between tries of something a busy server refused: each twice as long as the one
// before, up to a ceiling, and each a random share (half to whole) of that length, so that
// many clients refused at the same moment come back spread out rather than together.
#pragma once

#include <chrono>
#include <random>

class TBackoff {
 public:
  TBackoff(std::chrono::milliseconds first, std::chrono::milliseconds longest);

  // Sleeps the next pause and returns true; returns false at once when the pause would
  // end past `deadline`.
  bool Pause(std::chrono::steady_clock::time_point deadline);

 private:
  std::chrono::milliseconds FLength;
  std::chrono::milliseconds FLongest;
  std::minstd_rand FRandom;
};
