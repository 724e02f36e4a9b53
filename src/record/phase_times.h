// SPDX-License-Identifier: Apache-2.0
// Where the time of a run's frames goes: the device's own time for their uploads, their
// filter (the draw) and their read-back, and the host's clock around the same frames. The
// host's share is what the device's phases leave of the frames' wall time.
#pragma once

#include <cstdint>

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
