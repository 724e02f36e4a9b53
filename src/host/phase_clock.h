// SPDX-License-Identifier: Apache-2.0
// The device's clock for the frames of a run, as the bench thread drives it.
#pragma once

#include <functional>

#include "phase_times.h"

// The device's clock for a run's frame passes; both empty where the device has none.
struct TPhaseClock {
  // The passes from now on are timed on the device, or no longer.
  std::function<void(bool on)> Run;
  // The device's phases of the passes timed since the last call (Frames and WallSeconds 0).
  std::function<TPhaseTimes()> Take;
};
