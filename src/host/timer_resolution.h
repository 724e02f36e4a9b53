// SPDX-License-Identifier: Apache-2.0
#pragma once

// Fine sleep resolution for the life of the object: the one-millisecond pause
// between frames should last about a millisecond. On Linux that is the timer
// slack, which threads started afterwards inherit.
class TTimerResolution {
 public:
  TTimerResolution();
  ~TTimerResolution();
  TTimerResolution(const TTimerResolution&) = delete;
  TTimerResolution& operator=(const TTimerResolution&) = delete;

 private:
  long FPreviousSlack;
};
