// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sweep_plan.h"

// Which frame each frame texture of a run holds. A pass of temporal radius t
// binds frames FrameNo - t .. FrameNo + t, one per sampler stage, so a run
// keeps 2t + 1 slots: once they are full, each pass uploads one new frame.
class TFrameCache {
 public:
  static constexpr int kSlots = kMaxFramesPerPass;

  // Empties every slot and uses the first `count` of them.
  void Reset(int count);

  struct TLookup {
    int Slot;
    bool Upload;  // the slot must be loaded with the frame first
  };
  // The slot for frame `frameNo`, needed by a pass that binds frames
  // firstNeeded..lastNeeded. On a miss the slot given up is one whose frame the
  // pass does not need, never one bound to an
  // earlier stage of the same pass: the first slot, in rotation, that is empty
  // or holds a frame outside that range.
  TLookup Acquire(int32_t frameNo, int32_t firstNeeded, int32_t lastNeeded);

  int Count() const { return FCacheCount; }
  std::optional<int32_t> FrameInSlot(int slot) const { return FFrameNo[slot]; }

 private:
  std::array<std::optional<int32_t>, kSlots> FFrameNo{};  // empty: holds no frame
  int FCacheCount = 0;
  int FCachePos = 0;  // next slot to consider for replacement
};
