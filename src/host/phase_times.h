// SPDX-License-Identifier: Apache-2.0
// Where the time of a run's frames goes: the device's own time for their uploads, their
// filter (the draw) and their read-back, and the host's clock around the same frames. The
// host's share is what the device's phases leave of the frames' wall time.
#pragma once

#include <cstdint>
#include <functional>

struct TPhaseTimes {
  int32_t Frames = 0;  // frame passes timed on both clocks; none after some samples
  double WallSeconds = 0.0;
  double UploadSeconds = 0.0;
  double FilterSeconds = 0.0;
  double ReadBackSeconds = 0.0;
  bool operator==(const TPhaseTimes&) const = default;

  double DeviceSeconds() const { return UploadSeconds + FilterSeconds + ReadBackSeconds; }
  double HostSeconds() const { return WallSeconds - DeviceSeconds(); }
};

// The device's clock for a run's frame passes; both empty where the device has none.
struct TPhaseClock {
  // The passes from now on are timed on the device, or no longer.
  std::function<void(bool on)> Run;
  // The device's phases of the passes timed since the last call (Frames and WallSeconds 0).
  std::function<TPhaseTimes()> Take;
};
